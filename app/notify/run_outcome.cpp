/*
 * Turns the check run's state into the report's verdict: one function gathers the facts, the other
 * derives the clean flag and the words from them.
 */
#include "app/notify/run_outcome.h"

#include "app/check_run.h"
#include "platform/process/termination.h"

RunOutcome OutcomeOf(const RunFacts& facts) {
  RunOutcome outcome;
  outcome.Findings = facts.Findings;
  outcome.Clean = facts.Outcome.Outcome == CheckOutcome::Checked && facts.Findings == 0;
  outcome.Text = OutcomeReportWords(facts.Outcome, facts.Findings, facts.ExitCode);
  return outcome;
}

RunFacts FactsOfThisRun(bool ended) {
  RunFacts facts;
  facts.Outcome = OutcomeOfThisRun();
  facts.Findings = Check.FindingCount;
  // Linux hands a parent process just the low 8 bits of an exit status, so 256 is reported as 0.
  facts.ExitCode = ended ? proc::ExitCode() & 0xFF : 0;
  return facts;
}
