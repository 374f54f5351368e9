// `list` and `show` of a user.lst in WWIV's layout (its data/user.lst,
// 1024-byte records): read as WWIV's, as the door reads it.
#pragma once

#include <string>

#include "app/user_base/user_base.h"

namespace userlist {

// A user.lst named to `list` or `show` that is WWIV's base (1024-byte
// records, not 585) is read as WWIV's, as the door and `duplicates` read it;
// standard error says so. False for a list of the tool's own layout.
bool ReadAsWwiv(const std::string& path, UserBaseSource& source);

// Every user of the base, one line each, as `list` prints a user.lst.
int ListWwivUsers(const UserBaseSource& source);
// User `n` (record n) in detail; exit 2 when the base has no user n.
int ShowWwivUser(const UserBaseSource& source, long n);

}  // namespace userlist
