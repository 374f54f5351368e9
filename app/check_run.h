// The check run: the door's one sequence of steps.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/configuration.h"
#include "app/user_base_choice.h"
#include "kit/common/fixed_text.h"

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

// The configuration, the finding flags and the outcome, for the run and the
// checks.
struct CheckRunState {
  Text255 ConfigDir;  // line 1, not used
  Text255 UserListDir;
  Text255 MessageDir;
  Text255 MessageTag;
  Text255 MessageFileName;
  // Why mirabex.cfg could not be opened, with the directory it was looked
  // for in; empty once it was read.
  Text255 ConfigurationFault;
  bool FindingReported = false;
  bool IllegalNameFound = false;
  // A check could not open the user list, so the new user was not checked
  // in full; the run then says so in place of its no-matches line.
  bool UserListUnreadable = false;
  // Why (the sysop message file gives it for a user base named by
  // MIRABEX_USERS, the door log for every base).
  Text255 UserListFault;
  // The user base of the run, once the checks have chosen it.
  std::optional<ChosenBase> UserBase;
  // The caller was shown a finding (MIRABEX_CALLER_SEES may keep them from
  // him), and the findings of the extra checks, which only the sysop sees.
  bool CallerToldFinding = false;
  int SysopOnlyFindings = 0;
  // For the door log: the findings reported, and when the run began.
  int FindingCount = 0;
  Text255 NodeText;  // the node as the command line gives it
  std::int64_t StartMs = 0;

  // The outcome, and the words the door log gives it ("checked", "not
  // checked: ...").
  CheckOutcome Outcome = CheckOutcome::EndedBeforeCheck;
  Text255 OutcomeText = "ended before the check";
  // The door was in use on another node when the new user came: he was
  // shown the in-use file and sent back. InUseHolder is that node's caller,
  // when the file names him.
  bool TurnedAway = false;
  Text35 InUseHolder;
  // MIRABEX_BUSY=check: a new user turned away is checked all the same,
  // for the sysop only.
  bool CheckWhenBusy = false;
  // The checks run for the sysop only: nothing of them reaches the caller,
  // the local screen shows their lines.
  bool SysopOnly = false;
};
extern CheckRunState Check;

// Records the outcome; `words` as the door log gives it. For a new user who
// was turned away the words say so.
void SetOutcome(CheckOutcome outcome, std::string_view words);
// The new user is not in the user base named `base_name`: the sysop message
// file's line, and the outcome.
void NoteNotInBase(std::string_view base_name);

void ReturnPrompt();
[[noreturn]] void BackToBoard();
// The whole run after the kit's start-up: the drop file, the line, the
// in-use test, the configuration, the checks and the way back to the
// board; argv[1] is the node text.
void CheckRun(int argc, char** argv);
