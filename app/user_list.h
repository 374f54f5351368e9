// The user list and the three checks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/user_record.h"
#include "kit/session/fixed_text.h"

struct UserListRecord {
  Text255 Name;
  Text255 RealName;
  Text255 Address;
  Text255 Phone;
  std::int16_t UserNumber = 0;
};

// The fields of one record of the user list.
UserListRecord DecodeUserRecord(const unsigned char* bytes);

struct NewUserData {
  Text255 NewRealName;
  Text255 NewAddress;
  Text255 NewPhone;
  std::int16_t NewUserNumber = 0;
};
extern NewUserData NewUser;

void FindNewUser();
void CheckDuplicates();
void CheckNameCharacters();
