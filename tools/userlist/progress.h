// Progress of a long read on standard error, one line rewritten while
// standard error is a terminal; whoever writes to standard error next clears
// it first.
#pragma once

#include <cstddef>
#include <string_view>

namespace userlist {

extern bool progress_shown;  // a progress line stands on standard error

// Progress on standard error while it is a terminal, one line rewritten.
void ShowProgress(std::string_view phase, std::size_t users);

}  // namespace userlist
