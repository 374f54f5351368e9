// What a run came to, in the words of the sysop's report: "3 findings",
// "no findings", or "not checked: " and why.
#pragma once

#include <string>

#include "app/outcome_words.h"

struct RunOutcome {
  bool Clean = false;  // checked in full, nothing found
  int Findings = 0;
  std::string Text;
};

// What the run knows about itself when the report is made.
struct RunFacts {
  OutcomeFacts Outcome;
  int Findings = 0;
  int ExitCode = 0;  // how the process ended, when it has
};

RunOutcome OutcomeOf(const RunFacts& facts);

// The facts of this run, from the check run's state; `ended` once the
// process is ending (its exit code is known).
RunFacts FactsOfThisRun(bool ended);
