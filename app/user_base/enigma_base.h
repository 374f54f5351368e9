// ENiGMA's user base, read live: db/user.sqlite3.
//
// The tables are user(id, user_name) and user_property(user_id, prop_name,
// prop_value); the real name is the property "real_name", the e-mail address
// "email_address" (asked at sign-up). ENiGMA keeps no phone number and no
// street address (its "location" is a city).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/user_base/user_base.h"

// The texts in `charset` (UserBaseSource::Charset).
std::unique_ptr<UserBase> OpenEnigmaBase(std::string_view path, dos::TextCharset charset, std::string& reason);
