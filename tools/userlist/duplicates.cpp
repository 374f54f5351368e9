// `duplicates`: the search, what it did not check, and its report.
#include "tools/userlist/duplicates.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <string_view>

#include <unistd.h>

#include "app/checks/board_names.h"
#include "app/checks/duplicate_groups.h"
#include "app/checks/duplicate_report.h"
#include "app/checks/extra_checks.h"
#include "app/user_base/user_base.h"
#include "tools/userlist/board_questions.h"
#include "tools/userlist/duplicates_command.h"
#include "tools/userlist/progress.h"
#include "tools/userlist/read_ended.h"
#include "tools/userlist/standard_output.h"

namespace userlist {
namespace {

constexpr int ExitNoGroup = 0;
constexpr int ExitGroups = 1;
constexpr int ExitTrouble = 2;

int DuplicatesError(const std::string& what) {
  std::cerr << "userlist: " << what << "\n";
  return ExitTrouble;
}

// The fields not compared, as one line: "phone and address checks".
std::string ChecksNamed(const std::vector<std::string>& fields) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i)
    text += (i == 0 ? "" : i + 1 == fields.size() ? " and " : ", ") + fields[i];
  return text + (fields.size() > 1 ? " checks" : " check");
}

// The checks the search did not make, and why, on standard error.
void TellChecksNotMade(const DuplicateReport& report, UserBaseFormat format, const std::string& not_asked_why) {
  if (!report.Skipped.empty())
    std::cerr << "userlist: " << ChecksNamed(report.Skipped) << " skipped: the user base (" << FormatName(format)
              << ") keeps no such field\n";
  if (!report.NotAsked.empty())
    std::cerr << "userlist: " << ChecksNamed(report.NotAsked) << " skipped: " << not_asked_why << "\n";
}

// Whether the base gave a user numbered `number`.
bool HasUser(const DuplicateReport& report, std::int32_t number) {
  if (!report.Names) return false;
  for (std::size_t user = 0; user < report.Names->Size(); ++user)
    if (report.Names->Member(static_cast<std::uint32_t>(user)).Number == number) return true;
  return false;
}

}  // namespace

int FindDuplicates(const std::vector<std::string>& args) {
  DuplicatesCommand command;
  std::string reason;
  if (!ParseDuplicatesCommand(args, command, reason)) return DuplicatesError(reason);
  UserBaseSource source;
  if (!ParseUserBaseSetting(command.BaseValue, source, reason))
    return DuplicatesError(command.BaseValue + ": " + reason);
  // WWIV's own user.lst, named as userlst:, is read as the door reads it.
  const std::string named_path = source.Path;
  if (TakeWwivLayout(source))
    std::cerr << "userlist: " << named_path << " is in WWIV's layout (1024-byte records): read as wwiv:" << source.Path
              << "\n";
  // The names as the board keeps them (UTF-8 on Envy and ENiGMA).
  source.Charset = DefaultCharsetOf(source.Format);
  ExtraCheckSet checks;
  if (!ParseExtraChecks(command.ChecksList, checks, reason))
    return DuplicatesError("--checks " + command.ChecksList + ": " + reason);
  std::unique_ptr<UserBase> base = OpenUserBase(source, reason);
  if (!base) return DuplicatesError(reason);
  reading = source;
  std::string control = command.Control;
  if (source.Format == UserBaseFormat::Synchronet && control.empty()) control = ControlBesideTheData(source.Path);

  std::string not_asked_why;
  const FieldsAsked asked =
      source.Format == UserBaseFormat::Synchronet ? AskedByTheBoard(control, not_asked_why) : FieldsAsked{};

  const bool terminal = isatty(STDERR_FILENO) == 1;
  DuplicateReport report =
      FindDuplicateGroups(*base, FieldsKept(source.Format), checks,
                          terminal ? DuplicateProgress(ShowProgress) : DuplicateProgress(), asked, source.Charset);
  if (terminal) std::cerr << "\r\x1B[K" << std::flush;
  progress_shown = false;
  if (command.OneUser) {
    // A number no user read has (mistyped, or a deleted user's) is said so,
    // never shown as an account with no links.
    if (base->Fault().empty() && !HasUser(report, command.UserNumber))
      return DuplicatesError(command.BaseValue + ": no user " + std::to_string(command.UserNumber) + " among its " +
                             std::to_string(report.Users) + " users");
    report = LinksOfUser(report, command.UserNumber);
  }
  TellChecksNotMade(report, source.Format, not_asked_why);
  const ReportOutput write = [](std::string_view piece) { out << piece; };
  if (command.Json) {
    WriteDuplicateReportJson(report, write);
  } else {
    WriteDuplicateReportText(report, write);
  }
  if (!base->Fault().empty()) return DuplicatesError(command.BaseValue + " stopped early: " + base->Fault());
  return report.Groups.empty() && report.Pairs.empty() ? ExitNoGroup : ExitGroups;
}

}  // namespace userlist
