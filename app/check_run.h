// The check run: the door's one sequence of steps.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/configuration.h"
#include "app/outcome_words.h"
#include "app/user_base_choice.h"
#include "kit/common/fixed_text.h"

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

  // The outcome, and what follows the door log's words for it (the user
  // list that was not read, the node that had the door).
  CheckOutcome Outcome = CheckOutcome::EndedBeforeCheck;
  Text255 OutcomeDetail;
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

// Records the outcome, with the detail that follows its words.
void SetOutcome(CheckOutcome outcome, std::string_view detail = {});
// The outcome with what the run knows of it; the door log's words for it.
OutcomeFacts OutcomeOfThisRun();
std::string OutcomeText();
// The new user is not in the user base named `base_name`: the sysop message
// file's line, and the outcome.
void NoteNotInBase(std::string_view base_name);

void ReturnPrompt();
[[noreturn]] void BackToBoard();
// The whole run after the kit's start-up: the drop file, the line, the
// in-use test, the configuration, the checks and the way back to the
// board; argv[1] is the node text.
void CheckRun(int argc, char** argv);
