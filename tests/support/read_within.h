// One read of what has come on a descriptor (a pty's master, a socket)
// within a time, appended to what the test has received so far.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cstddef>
#include <string>

enum class ReadResult { Some, Nothing, Closed };

// Waits up to `ms` for bytes on `fd` and appends what one read gives to
// `into`: Nothing when none came in time, Closed at the end or an error.
inline ReadResult ReadWithin(int fd, std::string& into, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return ReadResult::Nothing;
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n <= 0) return ReadResult::Closed;
  into.append(buffer, static_cast<std::size_t>(n));
  return ReadResult::Some;
}
