// `userlist import FORMAT SOURCE OUTPUT`: a user.lst built from a board's
// own user base.
#pragma once

#include <string>

namespace userlist {

int ImportList(const std::string& format, const std::string& source_path, const std::string& output_path);

}  // namespace userlist
