// `userlist make SOURCE OUTPUT`: a user.lst built from a text source of one
// user a line (app/user_base/user_list_text.h).
#pragma once

#include <string>

namespace userlist {

// Reads the whole source first: a bad line (said as "SOURCE:LINE: what")
// writes nothing. The list is written under a temporary name and renamed
// over OUTPUT; never over the source nor over WWIV's base.
int MakeList(const std::string& source_path, const std::string& output_path);

}  // namespace userlist
