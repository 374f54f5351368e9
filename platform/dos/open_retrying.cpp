#include "platform/dos/open_retrying.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/process/termination.h"

namespace dos {

int OpenRetrying(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR && !proc::EndSignalled());
  if (fd >= 0 && (flags & O_NONBLOCK) == 0) {
    const int status = fcntl(fd, F_GETFL);
    if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  }
  return fd;
}

int OpenRegularFile(const std::string& path, int flags, mode_t mode) {
  const int fd = OpenRetrying(path, flags, mode);
  if (fd < 0) return fd;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

ssize_t ReadRetrying(int fd, void* buffer, std::size_t count, off_t offset) {
  for (;;) {
    const ssize_t n = offset < 0 ? ::read(fd, buffer, count) : ::pread(fd, buffer, count, offset);
    if (n >= 0 || errno != EINTR) return n;
    if (proc::EndSignalled()) {
      proc::EndIfSignalled();
      errno = EINTR;
      return -1;
    }
  }
}

bool NamesIrregularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string OpenFailureWords(const std::string& path, int err) {
  if (err == EACCES && NamesIrregularFile(path)) return "not a regular file";
  return std::strerror(err);
}

}  // namespace dos
