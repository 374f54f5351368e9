// How the new user is found in the board's user base.
//
// The key is the caller's name as the drop file gave it (the user name, or
// the first name when the last name is "."); names are compared as the
// checks compare them (NameCase on both, then byte for byte).
//
// 1. The first user whose name equals the key. A user.lst is searched this
//    way only, and read no further than that user.
// 2. On a board's own base (Synchronet, Envy, ENiGMA), which may hand the
//    door the real name in place of the name the user logs on with: else
//    the last user whose real name equals the key. The last, because the
//    board adds the new user after the users it had, and an earlier user
//    of that real name is the duplicate the checks are to report.
// 3. On ENiGMA, whose DORINFO1.DEF carries the first word of the login
//    twice (login "Roy Batty" arrives as "ROY ROY"): else, when the key is
//    one word twice, the last user whose name's first word is that word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/user_base/user_base.h"

// The new user's fields, kept for the rest of the run.
struct FoundUser {
  std::string Name;
  std::string RealName;
  std::string Address;
  std::string Phone;
  std::string Email;
  std::string Ip;
  std::int32_t UserNumber = 0;
};

// False when no user fits the key, and when the base stopped early (its
// Fault()) before a user of that name was found.
bool FindNewUserInBase(UserBase& base, UserBaseFormat format, std::string_view key, FoundUser& found);
