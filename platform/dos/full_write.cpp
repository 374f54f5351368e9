/*
 * Sends a buffer out in as many calls as it takes, counting the bytes gone so that each call
 * starts where the last one stopped.
 */
#include "platform/dos/full_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/errors.h"

namespace dos {

int WriteFully(int fd, const void* data, std::size_t size, std::int64_t offset, std::size_t* written) {
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  int error = NoError;
  while (done < size) {
    const ssize_t n =
        offset < 0 ? ::write(fd, bytes + done, size - done)
                   : ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    // errno is set only by a failed call, so a result of 0 is settled before errno is read.
    if (n == 0) {
      error = DiskWriteError;
      break;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p{fd, POLLOUT, 0};
      // A timeout or a failed poll, one interrupted by a signal included, ends the write with the
      // EAGAIN error.
      if (::poll(&p, 1, 1000) > 0) continue;
      error = FromErrno(EAGAIN);
      break;
    }
    error = FromErrno(errno);
    break;
  }
  if (written != nullptr) *written = done;
  return error;
}

}  // namespace dos
