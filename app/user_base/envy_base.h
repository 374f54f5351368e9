// Envy's user base, read live: data/users.sqlite3.
//
// Envy keeps users(id, username, password, salt) and one details(uid,
// attrib, value) row per attribute of a user: the real name is the
// attribute "fullname", the city "location", the e-mail address "email"
// (attribute names and values compare case-blind). The login is
// users.username and the user number users.id. Envy keeps no phone number
// and no street address.
//
// Envy keeps no index on details(uid), so the door reads the details it
// uses in one pass over the table (in short batches by row) when the base
// is opened, and then the users in batches by number; of two rows of one
// attribute of a user the later one counts.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/user_base/user_base.h"

// The texts in `charset` (UserBaseSource::Charset).
std::unique_ptr<UserBase> OpenEnvyBase(std::string_view path, dos::TextCharset charset, std::string& reason);
