// The door's configuration: mirabex.cfg in the door's directory, four lines
// (a directory not used, the user list's directory, the sysop message file's
// directory and its tag). The values are kept in the run's state (Check).
#pragma once

#include <string_view>

#include "kit/common/fixed_text.h"

// Reads mirabex.cfg; exit code 8 when it cannot be opened.
void ReadConfiguration();
// The same, but a file that cannot be opened ends nothing: false, and
// Check.ConfigurationFault says why.
bool TryReadConfiguration();
// A directory line of the configuration with its trailing backslash.
Text255 WithTrailingBackslash(std::string_view line);
// The full name of the user list: UserListDir + "user.lst".
Text255 UserListName();
