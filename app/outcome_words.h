// What became of the new user, and the words for it: the door log's and the
// sysop's report's, both made from one table of outcomes.
#pragma once

#include <string>
#include <string_view>

// How the run went for the new user, as every end tells it (the door log's
// end line): whether he was checked, and if not, why.
enum class CheckOutcome {
  EndedBeforeCheck,  // the run ended before the check began
  Checking,          // the check began and did not come to its end
  Checked,           // every check was made (FindingCount findings)
  CheckedInPart,     // the user base stopped partway: checked against the users read
  InUse,             // not checked: the door was in use on another node
  NotInBase,         // not checked: the new user is not in the user base
  BaseUnreadable,    // not checked: the user base could not be read
};

// An outcome with what the run knows of it: the detail after the door log's
// words ("not in the user list user.lst"), and for a new user who found the
// door in use and was checked all the same, why he was turned away.
struct OutcomeFacts {
  CheckOutcome Outcome = CheckOutcome::EndedBeforeCheck;
  std::string Detail;
  std::string TurnedAway;
};

// The door log's words: "checked", "not checked: not in the user list L",
// "checked; turned away: the door was in use on another node by NAME".
std::string OutcomeLogWords(const OutcomeFacts& facts);

// The sysop's report's words, with the findings and, for a run that ended
// before its check was whole, the exit code: "no findings", "2 findings,
// checked in part: ...", "not checked: the door ended before the check (exit 8)".
std::string OutcomeReportWords(const OutcomeFacts& facts, int findings, int exit_code);
