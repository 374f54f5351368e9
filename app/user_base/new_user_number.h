// The user number the new user is looked up by on a board's own base:
// MIRABEX_USER_NUMBER=N when it is set, else the number the drop file
// carries (DOOR.SYS line 26, DOOR32.SYS line 5). A user.lst is never
// searched by number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/checks/new_user_lookup.h"

struct WantedNumber {
  std::int32_t Number = 0;  // 0: none
  bool FromSetting = false;
};

// A value of MIRABEX_USER_NUMBER that is no user number (digits giving 1 to
// 2147483647) is named in the door log and the drop file's number is used.
WantedNumber NewUserNumberWanted();

// The sysop's words for a number that was not trusted ("User#6 of
// MIRABEX_USER_NUMBER is not the new user: ..."); empty for a number that
// was trusted or none.
std::string UntrustedNumberText(const WantedNumber& wanted, const NumberCheck& check, std::string_view base_name);

// The sysop's words for a new user found by name on a base whose board gives
// a deleted user's number to the next new user (WWIV), where the newest user
// of the name, `found_number`, is the highest number of it and may be an
// older account: empty when a number was given or the base numbers its users
// in the order they came.
std::string NumberlessLookupText(const WantedNumber& wanted, UserBaseFormat format, std::int32_t found_number);
