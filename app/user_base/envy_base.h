// Envy's user base, read live: the table `users` of data/users.sqlite3.
//
// Envy keeps a login, a first and a last name, a location and an e-mail
// address per user, and no phone number and no street address. The columns
// are looked up by name, so that the door reads the base whatever order or
// extra columns a version of Envy gives the table:
//   user number  id, user_id, number (else SQLite's rowid)
//   login        login, username, user_name, handle, alias, name
//   real name    first_name + " " + last_name (also firstname/lastname,
//                first/last), else real_name, realname, full_name, fullname
// A base without a login column cannot be read.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/user_base/user_base.h"

std::unique_ptr<UserBase> OpenEnvyBase(std::string_view path, std::string& reason);
