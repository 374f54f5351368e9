// A pipe for tests, both ends closed at the end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>

// Holds each end as a descriptor or -1, so an end a test closes early, or one that pipe2 never
// gave, is not closed again by the destructor.
struct Pipe {
  int read_fd = -1, write_fd = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read_fd = fds[0];
      write_fd = fds[1];
    }
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  void CloseRead() {
    if (read_fd >= 0) ::close(read_fd);
    read_fd = -1;
  }
  void CloseWrite() {
    if (write_fd >= 0) ::close(write_fd);
    write_fd = -1;
  }
  // Everything that is in the pipe now, without waiting.
  std::string Drain() const {
    std::string out;
    char buffer[4096];
    for (;;) {
      pollfd p{read_fd, POLLIN, 0};
      // The zero timeout makes poll answer at once, and read, which would block on an empty pipe,
      // runs only after POLLIN.
      if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
      const ssize_t n = ::read(read_fd, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  void Put(const std::string& bytes) const {
    ssize_t n = ::write(write_fd, bytes.data(), bytes.size());
    (void)n;
  }
};
