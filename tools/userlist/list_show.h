// `userlist list FILE` and `userlist show FILE N`: a user.lst's records,
// one line each or one in detail.
#pragma once

#include <string>

namespace userlist {

// One line per record; exit 2 when the list cannot be read or ends in a
// partial record.
int ListRecords(const std::string& path);
// Record `which` (the first is 1) in detail.
int ShowRecord(const std::string& path, const std::string& which);

}  // namespace userlist
