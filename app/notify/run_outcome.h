// What a run came to, in the words of the sysop's report: "3 findings",
// "no findings", or "not checked: " and why.
#pragma once

#include <string>

struct RunOutcome {
  bool Checked = false;  // the new user was checked against the user base
  int Findings = 0;
  std::string Text;
};

// What the run knows about itself when the report is made.
struct RunFacts {
  bool ChecksDone = false;    // the checks ran to their end
  bool CheckBegan = false;    // the run wrote its "Checked New User" line
  bool NewUserFound = false;  // the new user's record was found
  int Findings = 0;
  bool UserBaseUnreadable = false;
  std::string UserBaseFault;  // why, when known
  int ExitCode = 0;           // how the process ended, when it has
};

RunOutcome OutcomeOf(const RunFacts& facts);

// The facts of this run, from the check run's state; `checks_done` when
// the run has reached its closing prompt.
RunFacts FactsOfThisRun(bool checks_done);
