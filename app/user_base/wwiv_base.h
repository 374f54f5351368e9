// WWIV's user base read live: data/user.lst, records of 1024 bytes
// (app/user_base/wwiv_record.h).
//
// The file is read as it is while the board runs: opened for reading only,
// without a lock, in large blocks. Record 0 and deleted users are passed
// over; a record cut short or without a name is no user; a read that fails
// ends the base there. The user number is the record's position. A file
// whose first record is not empty is no WWIV base: it cannot be opened.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/user_base/user_base.h"

std::unique_ptr<UserBase> OpenWwivBase(std::string_view path, std::string& reason);

// Whether the file at the Linux path `path` is WWIV's user.lst (a regular
// file read without waiting; one that cannot be read is not).
bool IsWwivUserListFile(const std::string& path);
