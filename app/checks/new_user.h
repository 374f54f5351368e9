// The new user: his record, found in the run's user base, which the checks
// compare with every other user's.
#pragma once

#include <cstdint>
#include <string>

#include "app/checks/new_user_lookup.h"
#include "app/user_base/user_base.h"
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

// The new user as the lookup found him (his texts cut to 255 bytes).
NewUserData NewUserOf(const FoundUser& found);
// The new user as one of the base's users, for the comparisons: its texts
// are `user`'s, valid while it is.
BaseUser AsBaseUser(const NewUserData& user);

// The first of the checks: chooses the run's user base and finds the new
// user in it. A new user who is not there ends the run, and the door is
// given free again, unless the checks are for the sysop only; a base that
// cannot be read is noted and gives no new user.
void FindNewUser();
