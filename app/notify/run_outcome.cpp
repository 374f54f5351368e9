/*
 * Turns the state of the check into the short outcome text of the report. FactsOfThisRun takes a
 * copy of the shared check state, and OutcomeOf builds the text from that copy alone. Clean
 * becomes true only for a full check without findings.
 */
#include "app/notify/run_outcome.h"

#include "platform/process/termination.h"

namespace {

std::string FindingsText(int findings) {
  if (findings == 0) return "no findings";
  return std::to_string(findings) + (findings == 1 ? " finding" : " findings");
}

// The findings before a text that says the check was not whole; none when
// there are none.
std::string FindingsBefore(int findings, const std::string& text) {
  return findings > 0 ? FindingsText(findings) + ", " + text : text;
}

}  // namespace

RunOutcome OutcomeOf(const RunFacts& facts) {
  RunOutcome outcome;
  outcome.Findings = facts.Findings;
  const std::string exit = " (exit " + std::to_string(facts.ExitCode) + ")";
  switch (facts.Outcome) {
    case CheckOutcome::Checked:
      // "checked", or "checked; turned away: ..." for a check for the sysop only.
      outcome.Clean = facts.Findings == 0;
      // Drops the seven letters of "checked" and keeps what follows: 2 findings with the words
      // "checked; turned away" give "2 findings; turned away".
      outcome.Text =
          FindingsText(facts.Findings) + (facts.Words.starts_with("checked") ? facts.Words.substr(7) : std::string());
      break;
    case CheckOutcome::CheckedInPart:
      // The count is stated here even when it is zero, while the cases below leave "no findings"
      // out.
      outcome.Text = FindingsText(facts.Findings) + ", " + facts.Words;
      break;
    case CheckOutcome::InUse:
    case CheckOutcome::NotInBase:
    case CheckOutcome::BaseUnreadable:
      outcome.Text = FindingsBefore(facts.Findings, facts.Words);
      break;
    case CheckOutcome::Checking:
      outcome.Text = FindingsBefore(facts.Findings, "not checked in full: the door " + facts.Words + exit);
      break;
    case CheckOutcome::EndedBeforeCheck:
      outcome.Text = "not checked: the door " + facts.Words + exit;
      break;
  }
  return outcome;
}

RunFacts FactsOfThisRun(bool ended) {
  RunFacts facts;
  facts.Outcome = Check.Outcome;
  facts.Words = Check.OutcomeText.Str();
  facts.Findings = Check.FindingCount;
  // Only the low eight bits of an exit code reach a waiting parent process, so 256 is shown as 0.
  facts.ExitCode = ended ? proc::ExitCode() & 0xFF : 0;
  return facts;
}
