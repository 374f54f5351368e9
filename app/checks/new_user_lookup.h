// How the new user is found in the board's user base.
//
// The key is the caller's name as the drop file gave it (the user name, or
// the first name when the last name is "."); names are compared as the
// checks compare them (NameCase on both, then byte for byte).
//
// A user.lst: the first user whose name equals the key, and the list is
// read no further than that user. A user number plays no part.
//
// A board's own base (Synchronet, Envy, ENiGMA), whose board can name the
// caller's user number and may hand the door the real name in place of the
// name the user logs on with:
// 1. The user of the number given (MIRABEX_USER_NUMBER, else the drop
//    file's), when that user is in the base and holds the caller's name as
//    login or real name (on ENiGMA also as the first word of the login
//    twice, the way its DORINFO1.DEF gives it). A number whose user is
//    missing, deleted or another person is not trusted, and the rules
//    below are used.
// 2. Else the newest user (the highest number) whose login or real name
//    equals the key: the board adds the new user after the users it had,
//    and an older user of that login or real name is the duplicate the
//    checks are to report.
// 3. On ENiGMA, whose DORINFO1.DEF carries the first word of the login
//    twice (login "Roy Batty" arrives as "ROY ROY"): else, when the key is
//    one word twice, the newest user whose login's first word is that word.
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

// What became of the user number the lookup was given.
enum class NumberVerdict {
  NoNumber,      // none given, or a user.lst
  Trusted,       // its user is the new user
  Missing,       // no such user in the base (never there, or deleted)
  NotTheCaller,  // its user holds neither the caller's login nor his real name
};

struct NumberCheck {
  NumberVerdict Verdict = NumberVerdict::NoNumber;
  std::string Name;  // the login of the user of that number, when NotTheCaller
};

// False when no user fits, and when the base stopped early (its Fault())
// before the new user was certain. `number` is 0 when none is given.
bool FindNewUserInBase(UserBase& base, UserBaseFormat format, std::string_view key, std::int32_t number,
                       FoundUser& found, NumberCheck& check);
bool FindNewUserInBase(UserBase& base, UserBaseFormat format, std::string_view key, FoundUser& found);
