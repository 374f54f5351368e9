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
//    file's), when that user is the caller on the board's own evidence:
//    his login is the drop file's login (DOOR.SYS line 36, DOOR32.SYS
//    line 7) or its name (a DORINFO1.DEF's name is the login on most
//    boards), or his real name is the drop file's name after the changes
//    the board makes on the way (board_names.h: ENiGMA's sanitiser, blanks
//    at the ends and doubled), case-blind for every letter; on ENiGMA also
//    the first word of the login twice, the way its DORINFO1.DEF gives it.
//    A number whose user is missing, deleted or fits none of these is not
//    trusted, and the rules below are used.
// 2. Else the newest user (the highest number) who fits the same way: the
//    board adds the new user after the users it had, and an older user of
//    that login or real name is the duplicate the checks are to report.
// 3. On ENiGMA, whose DORINFO1.DEF carries the first word of the login
//    twice (login "Roy Batty" arrives as "ROY ROY"): else, when the key is
//    one word twice, the newest user whose login's first word is that word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/user_base/user_base.h"
#include "platform/dos/unicode_text.h"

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

// The caller's names as the drop file gives them, in the board's charset,
// and the charset of the texts the base's reader gives.
struct CallerNames {
  std::string_view Key;    // the search key: the drop file's name
  std::string_view Login;  // the drop file's login, where it carries one beside the name
  dos::TextCharset Charset = dos::TextCharset::Cp437;
  dos::TextCharset BaseCharset = dos::TextCharset::Cp437;
  // The key alone, in the charset of the format's board.
  static CallerNames OfKey(std::string_view key, UserBaseFormat format);
};

// False when no user fits, and when the base stopped early (its Fault())
// before the new user was certain. `number` is 0 when none is given.
bool FindNewUserInBase(UserBase& base, UserBaseFormat format, const CallerNames& caller, std::int32_t number,
                       FoundUser& found, NumberCheck& check);
bool FindNewUserInBase(UserBase& base, UserBaseFormat format, std::string_view key, std::int32_t number,
                       FoundUser& found, NumberCheck& check);
bool FindNewUserInBase(UserBase& base, UserBaseFormat format, std::string_view key, FoundUser& found);
