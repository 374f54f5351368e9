#include "platform/dos/open_retrying.h"

#include <fcntl.h>

#include <cerrno>

namespace dos {

int OpenRetrying(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace dos
