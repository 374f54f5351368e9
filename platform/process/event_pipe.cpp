/*
 * Keeps events as bytes in a pipe, which stays readable from a Tell until Drain empties it.
 */
#include "platform/process/event_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace proc {

EventPipe::EventPipe() {
  if (::pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0) ends_[0] = ends_[1] = -1;
}

EventPipe::~EventPipe() {
  for (int fd : ends_) {
    if (fd >= 0) ::close(fd);
  }
}

void EventPipe::Tell() const {
  if (ends_[1] < 0) return;
  const char event = 1;
  [[maybe_unused]] ssize_t told = ::write(ends_[1], &event, 1);
}

void EventPipe::Drain() const {
  if (ends_[0] < 0) return;
  char bytes[64];
  // The empty pipe ends this with EAGAIN; a blocking end would hang here.
  while (::read(ends_[0], bytes, sizeof bytes) > 0) {
  }
}

bool EventPipe::WaitMs(int timeout_ms) const {
  pollfd ready{ends_[0], POLLIN, 0};
  // A signal handled meanwhile cuts the wait short, giving false.
  return ::poll(&ready, 1, timeout_ms) > 0;
}

}  // namespace proc
