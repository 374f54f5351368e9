// The user number the new user is looked up by on a board's own base:
// MIRABEX_USER_NUMBER=N when it is set, else the number the drop file
// carries (DOOR.SYS line 26, DOOR32.SYS line 5). A user.lst is never
// searched by number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/user_base/new_user_lookup.h"

struct WantedNumber {
  std::int32_t Number = 0;  // 0: none
  bool FromSetting = false;
};

// A value of MIRABEX_USER_NUMBER that is no user number (digits giving 1 to
// 2147483647) is named in the door log and the drop file's number is used.
WantedNumber NewUserNumberWanted();
// The same, without a word in the door log: the number the board gave, for
// the sysop's report of a run that did not look the new user up.
WantedNumber NewUserNumberKnown();

// The sysop's words for a number that was not trusted ("User#6 of
// MIRABEX_USER_NUMBER is not the new user: ..."); empty for a number that
// was trusted or none.
std::string UntrustedNumberText(const WantedNumber& wanted, const NumberCheck& check, std::string_view base_name);
