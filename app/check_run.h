// The check run: the door's one sequence of steps.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/common/fixed_text.h"

// The configuration and the finding flags, for the run and the checks.
struct CheckRunState {
  Text255 ConfigDir;  // line 1, not used
  Text255 UserListDir;
  Text255 MessageDir;
  Text255 MessageTag;
  Text255 MessageFileName;
  bool FindingReported = false;
  bool IllegalNameFound = false;
  // A check could not open the user list, so the new user was not checked
  // in full; the run then says so in place of its no-matches line.
  bool UserListUnreadable = false;
  // Why, for a user base named by MIRABEX_USERS.
  Text255 UserListFault;
  // For the door log: the findings reported, and when the run began.
  int FindingCount = 0;
  Text255 NodeText;  // the node as the command line gives it
  std::int64_t StartMs = 0;
};
extern CheckRunState Check;

void ColourLine(std::uint8_t foreground, std::string_view text);
void ColourText(std::uint8_t foreground, std::string_view text);
void CentredLine(std::uint8_t foreground, std::string_view text);
void CentredText(std::uint8_t foreground, std::string_view text);
// The column a centred text starts in (8 bits).
std::uint8_t CentreColumn(std::size_t length);

// Reads mirabex.cfg; exit code 8 when it cannot be opened.
void ReadConfiguration();
// A directory line of the configuration with its trailing backslash.
Text255 WithTrailingBackslash(std::string_view line);
// The full name of the user list: UserListDir + "user.lst".
Text255 UserListName();

void ReturnPrompt();
[[noreturn]] void BackToBoard();
// The whole run after the kit's start-up: the drop file, the line, the
// in-use test, the configuration, the checks and the way back to the
// board; argv[1] is the node text.
void CheckRun(int argc, char** argv);
