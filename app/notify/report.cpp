#include "app/notify/report.h"

#include <ctime>

#include "app/check_run.h"
#include "app/checks/new_user.h"
#include "app/notify/run_lines.h"
#include "app/user_base/new_user_number.h"
#include "kit/common/clock_text.h"
#include "kit/common/text.h"
#include "kit/session/session_state.h"
#include "platform/dos/clock.h"
#include "platform/dos/plain_text.h"

namespace {

constexpr std::string_view LineEnd = "\r\n";

// The door's clock gives the local date and time; a mail wants Unix seconds.
std::int64_t UnixSecondsOf(const dos::DateTime& local) {
  std::tm parts{};
  // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  parts.tm_year = local.year - 1900;
  parts.tm_mon = local.month - 1;
  parts.tm_mday = local.day;
  parts.tm_hour = local.hour;
  parts.tm_min = local.minute;
  parts.tm_sec = local.second;
  // A negative value lets mktime work out whether daylight saving time applies; 0 would take a
  // summer time as standard time.
  parts.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&parts));
}

}  // namespace

NotifyReport MakeReport(const ReportFacts& facts) {
  NotifyReport report;
  report.UserName = dos::PlainText(facts.UserName);
  report.Login = dos::PlainText(facts.Login);
  report.RealName = dos::PlainText(facts.RealName);
  report.UserNumber = facts.UserNumber != 0 ? std::to_string(facts.UserNumber) : std::string();
  report.Node = dos::PlainText(facts.Node);
  report.Findings = facts.Outcome.Findings;
  report.Outcome = dos::PlainText(facts.Outcome.Text);
  report.UnixTime = facts.UnixTime;
  report.FirstLine = "Mirabex: new user " + report.UserName;
  if (!report.UserNumber.empty()) report.FirstLine += " (#" + report.UserNumber + ")";
  report.FirstLine += " on node " + report.Node + dos::PlainText(facts.Stamp) + ": " + report.Outcome;
  report.Text = report.FirstLine;
  report.Text += LineEnd;
  for (const std::string& line : facts.Lines) {
    report.Text += dos::PlainText(line);
    report.Text += LineEnd;
  }
  return report;
}

ReportFacts ReportFactsOfThisRun(const RunOutcome& outcome, std::string_view drop_login) {
  ReportFacts facts;
  const bool found = !NewUser.NewName.empty();
  const CheckOutcome outcome_of_run = OutcomeOfThisRun().Outcome;
  facts.UserName = found ? NewUser.NewName.Str() : NameCase(Session.UserName).Str();
  if (facts.UserName.empty()) facts.UserName = "(unknown)";
  if (found) {
    facts.Login = NewUser.NewName.Str();
    facts.RealName = NewUser.NewRealName.Str();
  } else {
    facts.Login = std::string(drop_login);
    facts.RealName = NameCase(Session.UserName).Str();
  }
  // A new user the run did not look up (turned away, or the run ended before
  // the base was read) is still the user the board numbered; one it looked
  // for and did not find has no number: the board's named another user, or
  // none.
  if (found) {
    facts.UserNumber = NewUser.NewUserNumber;
  } else if (outcome_of_run != CheckOutcome::NotInBase) {
    facts.UserNumber = NewUserNumberWanted().Number;
  }
  facts.Node = Check.NodeText.empty() ? std::string("1") : Check.NodeText.Str();
  facts.Stamp = Cat({" at ", TimeText(), " on ", DateText()}).Str();
  facts.UnixTime = UnixSecondsOf(dos::GetDateTime());
  facts.Outcome = outcome;
  facts.Lines = RunLines();
  return facts;
}
