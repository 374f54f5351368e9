// The user list and the three checks.
//
// The checks read the board's user base through one reader interface
// (app/user_base/user_base.h). Which base is the setting MIRABEX_USERS
// (FORMAT:PATH); unset, it is user.lst in the user-list directory of
// mirabex.cfg, read exactly as the checks have always read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/user_record.h"
#include "kit/common/fixed_text.h"

struct NewUserData {
  Text255 NewName;  // the new user's name as the base stores it
  Text255 NewRealName;
  Text255 NewAddress;
  Text255 NewPhone;
  // Kept by a board's own base only; for the extra checks.
  std::string NewEmail;
  std::string NewIp;
  // 32 bits: a board's own base numbers its users beyond 32767; a user.lst
  // gives its 16-bit numbers with their sign.
  std::int32_t NewUserNumber = 0;
};
extern NewUserData NewUser;

void FindNewUser();
void CheckDuplicates();
void CheckNameCharacters();

// The user base as the sysop's lines name it: the MIRABEX_USERS value (a
// long one cut), or the configuration's user.lst.
Text255 UserBaseName();
// The sysop's line for a run whose user base could not be read: the list's
// name (the MIRABEX_USERS value when it names the base) and, for a base so
// named, the reason; `cased_name` is the new user's name, `stamp` the time.
Text255 UnreadableListLine(std::string_view cased_name, std::string_view stamp);
