// The sysop's lines of the checks, as the message file and the local screen
// give them.
#pragma once

#include <string_view>

#include "app/user_base/user_base.h"
#include "kit/common/fixed_text.h"

// A finding about `user`: the new user's name, `sysop_text` (" - Duplicate
// REAL Name New User#"), the user's number, " & User#" and the new user's.
Text255 FindingLine(std::string_view sysop_text, const BaseUser& user);

// The sysop's line for a run whose user base could not be read: the list's
// name (the MIRABEX_USERS value when it names the base) and, for a base so
// named, the reason; `cased_name` is the new user's name, `stamp` the time.
Text255 UnreadableListLine(std::string_view cased_name, std::string_view stamp);
