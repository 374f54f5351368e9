#include "app/user_base/synchronet_questions.h"

#include <cstddef>
#include <string>

#include "app/user_base/host_path.h"
#include "platform/dos/ascii.h"
#include "platform/dos/open_retrying.h"
#include "platform/dos/sequential_file.h"
#include "platform/dos/settings.h"

namespace {

constexpr const char* ControlSetting = "SBBSCTRL";
// The most of main.ini read: a board's own is a few KiB.
constexpr std::size_t MainIniLimit = 1 << 20;

// The blanks around a word of the board's .ini files, the CR of their line
// ends among them.
constexpr std::string_view IniBlanks = " \t\r";

// A number as the board writes and reads it: "0x" then hexadecimal digits,
// or decimal digits; at most 32 bits.
bool ParseNumber(std::string_view text, std::uint32_t& value) {
  // The prefix counts only with something after it: a bare "0x" stays decimal and fails at the x.
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Ten decimal digits reach at most 9999999999, which fits the 64-bit sum, so the range check can
  // wait until after the loop. Leading zeros count towards the limit.
  if (text.empty() || text.size() > (base == 16 ? 8u : 10u)) return false;
  std::uint64_t number = 0;
  for (char c : text) {
    const int digit = base == 16 ? dos::HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return false;
    number = number * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  if (number > UINT32_MAX) return false;
  value = static_cast<std::uint32_t>(number);
  return true;
}

}  // namespace

SynchronetQuestions ParseSynchronetQuestions(std::string_view ini, std::string& fault) {
  SynchronetQuestions questions;
  bool in_newuser = false;
  while (!ini.empty()) {
    const std::size_t end = ini.find('\n');
    const std::string_view line = dos::WithoutBlanksAround(ini.substr(0, end), IniBlanks);
    ini = end == std::string_view::npos ? std::string_view() : ini.substr(end + 1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const std::size_t close = line.find(']');
      in_newuser = close != std::string_view::npos &&
                   dos::SameIgnoringCase(dos::WithoutBlanksAround(line.substr(1, close - 1), IniBlanks), "newuser");
      continue;
    }
    if (!in_newuser) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos ||
        !dos::SameIgnoringCase(dos::WithoutBlanksAround(line.substr(0, eq), IniBlanks), "questions"))
      continue;
    const std::string_view value = dos::WithoutBlanksAround(line.substr(eq + 1), IniBlanks);
    if (!ParseNumber(value, questions.Bits)) {
      fault = "[newuser] questions=" + std::string(value) + " is no number";
      return SynchronetQuestions{};
    }
    questions.Known = true;
  }
  return questions;
}

SynchronetQuestions SynchronetQuestionsIn(std::string_view control, std::string& problem) {
  std::string dir;
  if (!HostPathOf(control, dir, problem)) return SynchronetQuestions{};
  if (dir.empty() || dir.back() != '/') dir += '/';
  // Opened as the door opens every file it reads: a FIFO or a device in its
  // place is no main.ini and never holds the door, and a board's main.ini
  // is a few KiB: what lies past MainIniLimit is not read.
  const std::string path = dir + "main.ini";
  dos::SequentialFile file;
  if (const int error = file.Open(path); error != 0) {
    problem = "cannot read " + path + " (" + dos::OpenFailureWords(path, error) + ")";
    return SynchronetQuestions{};
  }
  std::string text(MainIniLimit, '\0');
  text.resize(file.Fill(text.data(), text.size()));
  if (!file.Fault().empty()) {
    problem = "cannot read " + path + " (" + file.Fault() + ")";
    return SynchronetQuestions{};
  }
  std::string fault;
  const SynchronetQuestions questions = ParseSynchronetQuestions(text, fault);
  if (!fault.empty()) problem = dir + "main.ini: " + fault;
  return questions;
}

SynchronetQuestions SynchronetQuestionsOfTheBoard() {
  const std::string_view control = dos::SettingValue(ControlSetting);
  if (control.empty()) return SynchronetQuestions{};
  std::string problem;
  const SynchronetQuestions questions = SynchronetQuestionsIn(control, problem);
  if (!problem.empty())
    dos::ReportSettingProblem(ControlSetting, control, problem + "; every field of the new user is compared");
  return questions;
}
