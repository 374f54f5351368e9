// What a Synchronet board asks its new users, for `duplicates`: the fields
// it does not ask are not compared.
#pragma once

#include <string>

#include "app/checks/duplicate_groups.h"

namespace userlist {

// What a Synchronet board asks its new users, from main.ini in its control
// directory; everything, when `control` is empty or the file says nothing
// (a file that cannot be used is named on standard error).
// `why` receives the words for what is not asked.
FieldsAsked AskedByTheBoard(const std::string& control, std::string& why);

// Synchronet's control directory when SBBSCTRL names none: the ctrl/
// beside the data directory that holds user/user.tab, when it holds
// main.ini (standard error says so); else none.
std::string ControlBesideTheData(const std::string& base_path);

}  // namespace userlist
