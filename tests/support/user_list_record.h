// One record of a user.lst as its own copy, decoded by the door's one
// reader of the record (DecodeUserLstRecord), for tests that look at a list
// the tools wrote.
#pragma once

#include <cstdint>

#include "app/user_base/user_lst_base.h"
#include "kit/common/fixed_text.h"

struct UserListRecord {
  Text255 Name;
  Text255 RealName;
  Text255 Address;
  Text255 Phone;
  std::int16_t UserNumber = 0;
};

inline UserListRecord DecodeUserRecord(const unsigned char* bytes) {
  BaseUser user;
  DecodeUserLstRecord(bytes, user);
  UserListRecord record;
  record.Name = user.Name;
  record.RealName = user.RealName;
  record.Address = user.Address;
  record.Phone = user.Phone;
  record.UserNumber = static_cast<std::int16_t>(user.UserNumber);
  return record;
}
