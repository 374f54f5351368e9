// The open of a file that a signal may interrupt (the door's handlers do
// not restart calls): made again until it is not interrupted, unless the
// signal asked the process to end (the open then fails with EINTR). An open never
// waits: a FIFO or a device in a file's place opens at once (or fails), so
// no planted file holds the door in its open. The same for a read: a
// regular file whose read the system holds up (/proc/kmsg) is read again
// after a signal only while no signal has asked the process to end.
#pragma once

#include <sys/types.h>

#include <cstddef>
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

// read(2), or pread(2) at `offset` when it is not negative: the bytes read,
// or -1 with errno. After a signal that asks the process to end, whether it
// came before the read or interrupts it, it ends the process
// (proc::EndIfSignalled); while the process is ending already, an
// interrupted read fails with EINTR instead of being made again.
ssize_t ReadRetrying(int fd, void* buffer, std::size_t count, off_t offset = -1);

// ReadRetrying again after each short read until all `count` bytes are read
// or the file ends: the bytes read. `err` is 0, or the errno of the read
// that failed (the bytes before it are kept).
std::size_t ReadFully(int fd, void* buffer, std::size_t count, off_t offset, int& err);

// The open of a file the door writes, as every file the door writes is
// opened (its logs, the message file, the final screen, a telegram): never
// through a symbolic link in its place (ELOOP), only a regular file (EACCES
// for a FIFO, a device, a directory: none is waited for), and never a file
// that has other names as well (EMLINK: a hard link would lead the write
// to a file elsewhere). O_TRUNC empties the file only once it is known to be
// one the door may write. The descriptor, or -1 with errno.
int OpenForWriting(const std::string& path, int flags, mode_t mode = 0666);

// The same for a path whose last `own_parts` parts the door adds to a
// directory it was given (a board's directory): "msgs/0001.msg" under the
// board's data directory. Each of those parts is opened relative to the one
// before it, none through a symbolic link (ELOOP), so a linked directory
// among them never leads the write elsewhere; the given directory itself
// is the sysop's, and followed.
int OpenForWritingBelow(const std::string& path, std::size_t own_parts, int flags, mode_t mode = 0666);

// Why OpenForWriting of `path` failed with `err`, in the words the door
// logs give: "a symbolic link; the door does not write through it", "a hard
// link (the file has other names); the door does not write through it",
// "not a regular file", or the operating system's words.
std::string WriteFailureWords(const std::string& path, int err);

// Whether `path` names an entry that is no regular file.
bool NamesIrregularFile(const std::string& path);

// Why OpenRegularFile of `path` failed with `err`: "not a regular file", or
// the operating system's words for `err`.
std::string OpenFailureWords(const std::string& path, int err);

}  // namespace dos
