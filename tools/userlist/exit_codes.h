// The user-list tool's exit codes: 0 done, 1 a wrong command line, 2 a file
// that could not be read or written (`duplicates` has its own, as grep's).
#pragma once

namespace userlist {

constexpr int ExitOk = 0;
constexpr int ExitUsage = 1;
constexpr int ExitIo = 2;

}  // namespace userlist
