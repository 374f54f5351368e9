// `userlist duplicates FORMAT:PATH ...`: the groups of users of a base that
// the door's checks and the extra checks link; exit 0 none, 1 some, 2 an
// error, as grep.
#pragma once

#include <string>
#include <vector>

namespace userlist {

// `args` from the command's name on.
int FindDuplicates(const std::vector<std::string>& args);

}  // namespace userlist
