// Synchronet's questions to its new users, from main.ini.
#include "tools/userlist/board_questions.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/user_base/synchronet_questions.h"

namespace userlist {

FieldsAsked AskedByTheBoard(const std::string& control, std::string& why) {
  if (control.empty()) return FieldsAsked{};
  std::string problem;
  const SynchronetQuestions questions = SynchronetQuestionsIn(control, problem);
  if (!problem.empty())
    std::cerr << "userlist: SBBSCTRL=" << control << ": " << problem << "; every field is compared\n";
  if (!questions.Known) return FieldsAsked{};
  const FieldsAsked asked{questions.Asks(synchronet_question::RealName), questions.Asks(synchronet_question::Phone),
                          questions.Asks(synchronet_question::Address)};
  // The questions as the board's words for them: "real name, phone number
  // or street address".
  std::vector<std::string> nouns;
  if (!asked.RealName) nouns.emplace_back("real name");
  if (!asked.Phone) nouns.emplace_back("phone number");
  if (!asked.Address) nouns.emplace_back("street address");
  char bits[16];
  std::snprintf(bits, sizeof bits, "0x%x", static_cast<unsigned>(questions.Bits));
  why = "the board asks no ";
  for (std::size_t i = 0; i < nouns.size(); ++i)
    why += (i == 0 ? "" : i + 1 == nouns.size() ? " or " : ", ") + nouns[i];
  why += " (SBBSCTRL=" + control + ": questions=" + bits + ")";
  if (!asked.Address) why += ", and its address field may hold a survey answer";
  return asked;
}

std::string ControlBesideTheData(const std::string& base_path) {
  namespace fs = std::filesystem;
  std::error_code error;
  // "." and ".." as typed ("./user/user.tab" in the data directory) taken
  // out first: "data/." is no directory beside the control directory.
  const fs::path base = fs::absolute(base_path, error).lexically_normal();
  if (error || base.parent_path().filename() != "user") return "";
  const fs::path data = base.parent_path().parent_path();
  const fs::path control = data.parent_path() / "ctrl";
  if (!fs::is_regular_file(control / "main.ini", error)) return "";
  std::cerr << "userlist: SBBSCTRL unset: using " << control.string() << ", the control directory beside "
            << data.string() << "\n";
  return control.string();
}

}  // namespace userlist
