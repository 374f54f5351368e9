// The open of a file that a signal may interrupt (the door's handlers do
// not restart calls): made again until it is not interrupted, unless the
// signal asked the process to end (the open then fails with EINTR). An open never
// waits: a FIFO or a device in a file's place opens at once (or fails), so
// no planted file holds the door in its open.
#pragma once

#include <sys/types.h>

#include <string>

namespace dos {

// open(2) of `path` with `flags` and close-on-exec, without waiting (the
// descriptor is blocking again once open, unless `flags` asks otherwise):
// the descriptor, or -1 with errno.
int OpenRetrying(const std::string& path, int flags, mode_t mode = 0666);

// The same for a file that is to be read or written as a file: anything but
// a regular file (a FIFO, a device, a socket, a directory) is closed again
// and refused with EACCES.
int OpenRegularFile(const std::string& path, int flags, mode_t mode = 0666);

// Whether `path` names an entry that is no regular file.
bool NamesIrregularFile(const std::string& path);

// Why OpenRegularFile of `path` failed with `err`: "not a regular file", or
// the operating system's words for `err`.
std::string OpenFailureWords(const std::string& path, int err);

}  // namespace dos
