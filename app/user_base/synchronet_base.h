// Synchronet's user base read live: user.tab, or user.dat for a name that
// ends in ".dat".
//
// The file is read as it is while the board runs: opened for reading only,
// without a lock, in large blocks. Deleted users are passed over; a record
// cut short or being written is no user; a read that fails ends the base
// there. The user number is the record's position (the first record is 1).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/user_base/user_base.h"

std::unique_ptr<UserBase> OpenSynchronetBase(std::string_view path, std::string& reason);
