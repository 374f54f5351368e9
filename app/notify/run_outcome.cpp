#include "app/notify/run_outcome.h"

#include "app/check_run.h"
#include "app/notify/run_lines.h"
#include "app/user_list.h"
#include "platform/process/termination.h"

namespace {

std::string FindingsText(int findings) {
  if (findings == 0) return "no findings";
  return std::to_string(findings) + (findings == 1 ? " finding" : " findings");
}

std::string NotChecked(std::string_view why) { return "not checked: " + std::string(why); }

}  // namespace

RunOutcome OutcomeOf(const RunFacts& facts) {
  RunOutcome outcome;
  outcome.Findings = facts.Findings;
  const std::string fault = facts.UserBaseFault.empty() ? std::string() : ": " + facts.UserBaseFault;
  if (facts.Findings > 0) {
    outcome.Checked = true;
    outcome.Text = FindingsText(facts.Findings);
    if (facts.UserBaseUnreadable) outcome.Text += ", not against every user (the user base stopped" + fault + ")";
    if (!facts.ChecksDone)
      outcome.Text += ", the door ended (exit " + std::to_string(facts.ExitCode) + ") before the checks' end";
    return outcome;
  }
  if (facts.UserBaseUnreadable) {
    outcome.Text = NotChecked("the user base could not be read" + fault);
  } else if (facts.ChecksDone) {
    outcome.Checked = true;
    outcome.Text = FindingsText(0);
  } else if (!facts.CheckBegan) {
    outcome.Text = facts.ExitCode == 0
                       ? NotChecked("the door was in use on another node")
                       : NotChecked("the door ended (exit " + std::to_string(facts.ExitCode) + ") before the check");
  } else if (!facts.NewUserFound && facts.ExitCode == 0) {
    outcome.Text = NotChecked("the new user is not in the user base");
  } else {
    outcome.Text = NotChecked("the door ended (exit " + std::to_string(facts.ExitCode) + ") during the check");
  }
  return outcome;
}

RunFacts FactsOfThisRun(bool checks_done) {
  RunFacts facts;
  facts.ChecksDone = checks_done;
  for (const std::string& line : RunLines()) {
    if (line.starts_with("Checked New User ")) facts.CheckBegan = true;
  }
  facts.NewUserFound = !NewUser.NewName.empty() || NewUser.NewUserNumber != 0;
  facts.Findings = Check.FindingCount;
  facts.UserBaseUnreadable = Check.UserListUnreadable;
  facts.UserBaseFault = Check.UserListFault.Str();
  facts.ExitCode = checks_done ? 0 : proc::ExitCode() & 0xFF;
  return facts;
}
