/*
 * Reads a regular file block by block through one descriptor, which Open replaces and Close or the
 * destructor gives back; the end mark and the fault outlast Close until the next successful Open.
 */
#include "platform/dos/sequential_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/open_retrying.h"

namespace dos {

SequentialFile::~SequentialFile() { Close(); }

int SequentialFile::Open(const std::string& path) {
  Close();
  fd_ = OpenRegularFile(path, O_RDONLY);
  if (fd_ < 0) return errno;
  at_end_ = false;
  fault_.clear();
  // Only a hint, so its result is not looked at.
  posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return 0;
}

void SequentialFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::size_t SequentialFile::Fill(char* buffer, std::size_t size) {
  int err = 0;
  const std::size_t fill = ReadFully(fd_, buffer, size, -1, err);
  if (err != 0) fault_ = std::string("read error: ") + std::strerror(err);
  // A file of exactly two blocks is at its end only after a third Fill, which returns 0.
  if (fill < size) at_end_ = true;
  return fill;
}

std::int64_t SequentialFile::ReadAt(char* buffer, std::size_t size, std::int64_t offset) {
  return ReadRetrying(fd_, buffer, size, static_cast<off_t>(offset));
}

std::int64_t SequentialFile::Size() const {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

}  // namespace dos
