// The user base as a user.lst: 585-byte records, user n in record n - 1.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/user_base/user_base.h"

// Opens the list as the door opens every file of records (open mode 42h).
// A list whose length is not a whole number of records ends the process with
// run-time error 100 when its last, partial record is read, as the checks
// have always done.
std::unique_ptr<UserBase> OpenUserLstBase(std::string_view dos_name, std::string& reason);
