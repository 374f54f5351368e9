// The open of a file that a signal may interrupt (the door's handlers do
// not restart calls): made again until it is not interrupted.
#pragma once

#include <sys/types.h>

#include <string>

namespace dos {

// open(2) of `path` with `flags` and close-on-exec: the descriptor, or -1
// with errno.
int OpenRetrying(const std::string& path, int flags, mode_t mode = 0666);

}  // namespace dos
