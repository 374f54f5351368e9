/*
 * Puts a caller's lines at the end of a shared file as one block. AppendWholeLines opens the file
 * and checks its type, TailOf fetches the last bytes, the caller's `lead` turns that tail into a
 * prefix, and prefix and lines go out in a single write. Failures are collected in one string, so
 * the descriptor is closed at one place whatever happened.
 */
#include "platform/dos/line_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dos/open_retrying.h"

namespace dos {

namespace {

// The view in the result points into `bytes`, so the caller's vector must outlive the tail. With
// size 10 and tail_size 4, four bytes are read at offset 6 and WholeFile stays false. A failed or
// short read leaves Known false.
FileTail TailOf(int fd, off_t size, std::size_t tail_size, std::vector<char>& bytes) {
  FileTail tail;
  const off_t length = size < static_cast<off_t>(tail_size) ? size : static_cast<off_t>(tail_size);
  tail.WholeFile = length == size;
  if (length == 0) {
    tail.Known = true;
    return tail;
  }
  bytes.resize(static_cast<std::size_t>(length));
  const ssize_t got = ReadRetrying(fd, bytes.data(), bytes.size(), size - length);
  if (got != length) return tail;
  tail.Known = true;
  tail.Bytes = std::string_view(bytes.data(), bytes.size());
  return tail;
}

}  // namespace

std::string AppendWholeLines(const std::string& path, std::string_view lines, std::size_t tail_size,
                             const LeadFor& lead, bool write_only_too, std::size_t own_parts) {
  constexpr int Flags = O_APPEND | O_CREAT;
  auto open = [&path, own_parts](int flags) {
    return own_parts == 0 ? OpenForWriting(path, flags) : OpenForWritingBelow(path, own_parts, flags);
  };
  // Read too, for the tail.
  int fd = open(O_RDWR | Flags);
  const bool readable = fd >= 0;
  // An irregular file is refused with EACCES as well, so the name is checked before the write-only
  // attempt.
  if (fd < 0 && errno == EACCES && write_only_too && !NamesIrregularFile(path)) fd = open(O_WRONLY | Flags);
  if (fd < 0) return path + ": " + WriteFailureWords(path, errno);
  std::string failure;
  struct stat before {};
  if (::fstat(fd, &before) != 0) {
    failure = path + ": " + std::strerror(errno);
  } else if (!S_ISREG(before.st_mode)) {
    failure = path + ": not a regular file";
  } else {
    std::vector<char> bytes;
    FileTail tail;
    // An empty file needs no read, so its tail is known even through a write-only descriptor.
    if (readable || before.st_size == 0) tail = TailOf(fd, before.st_size, tail_size, bytes);
    std::string whole = lead(tail);
    whole += lines;
    // One write: appends of other processes go before or after it, whole.
    ssize_t written;
    do {
      written = ::write(fd, whole.data(), whole.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
      failure = path + ": " + std::strerror(errno);
    } else if (static_cast<std::size_t>(written) != whole.size()) {
      failure = path + ": the disk took " + std::to_string(written) + " of " + std::to_string(whole.size()) + " bytes";
      struct stat after {};
      // With 100 bytes before and 30 of 50 written, the size must now be 130. Another size means
      // someone else changed the file, and cutting it to 100 could destroy their bytes.
      if (::fstat(fd, &after) == 0 && after.st_size == before.st_size + written) {
        if (::ftruncate(fd, before.st_size) != 0) failure += " and the part written stayed";
      }
    }
  }
  ::close(fd);
  return failure;
}

}  // namespace dos
