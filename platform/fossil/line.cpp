#include "platform/fossil/line.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fossil {

namespace {

bool IsSocketFd(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool IsRegularFile(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// A write that failed for a while only: the line may take the bytes later.
// Every other failure (hang-up, reset, a full disk behind a file, an I/O
// error) means the line will never take them: it is dead, which the session
// sees as the carrier gone.
bool Passing(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

bool Line::Open(const LineBinding& binding) {
  Close();
  failure_.clear();
  bool ok = false;
  switch (binding.kind) {
    case LineKind::Stdio:
      ok = OpenStdio();
      break;
    case LineKind::Descriptor:
      ok = OpenDescriptor(binding.fd);
      break;
    case LineKind::Device:
      ok = OpenDevice(binding.path);
      break;
    case LineKind::Tcp:
      ok = OpenTcp(binding.host, binding.service);
      break;
    case LineKind::None:
      break;
  }
  if (!ok) {
    Close();
    return false;
  }
  socket_ = IsSocketFd(in_fd_);
  out_socket_ = IsSocketFd(out_fd_);
  if (socket_) {
    // Urgent data (a telnet client's Synch) stays in the stream in its
    // place, so that no byte of it is lost and the telnet layer sees it.
    int one = 1;
    setsockopt(in_fd_, SOL_SOCKET, SO_OOBINLINE, &one, sizeof one);
  }
  PrepareWriting();
  return true;
}

bool Line::OpenStdio() {
  if (fcntl(STDIN_FILENO, F_GETFD) < 0 || fcntl(STDOUT_FILENO, F_GETFD) < 0) {
    failure_ = "standard input or output is not open: " + std::string(std::strerror(errno));
    return false;
  }
  in_fd_ = STDIN_FILENO;
  out_fd_ = STDOUT_FILENO;
  if (isatty(in_fd_)) MakeRaw(in_fd_, false);
  return true;
}

bool Line::OpenDescriptor(int fd) {
  if (fcntl(fd, F_GETFD) < 0) {
    failure_ = "descriptor " + std::to_string(fd) + " is not open: " + std::strerror(errno);
    return false;
  }
  in_fd_ = out_fd_ = fd;
  if (isatty(fd)) MakeRaw(fd, false);
  int bits = 0;
  modem_lines_ = isatty(fd) && ioctl(fd, TIOCMGET, &bits) == 0;
  return true;
}

bool Line::OpenDevice(const std::string& path) {
  // Opened without waiting for the carrier; the descriptor belongs to this
  // line alone, so it stays non-blocking.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    failure_ = "the device cannot be opened: " + std::string(std::strerror(errno));
    return false;
  }
  in_fd_ = out_fd_ = fd;
  owns_fds_ = true;
  if (isatty(fd)) {
    MakeRaw(fd, true);
    int bits = 0;
    modem_lines_ = ioctl(fd, TIOCMGET, &bits) == 0;
  }
  return true;
}

bool Line::OpenTcp(const std::string& host, const std::string& service) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0) {
    failure_ = "the address " + host + " port " + service + " cannot be found: " + gai_strerror(error);
    return false;
  }
  int fd = -1;
  int connect_error = 0;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      connect_error = errno;
      continue;
    }
    int result;
    do {
      result = ::connect(fd, a->ai_addr, a->ai_addrlen);
    } while (result < 0 && errno == EINTR);
    if (result == 0) break;
    connect_error = errno;
    ::close(fd);
    fd = -1;
  }
  freeaddrinfo(found);
  if (fd < 0) {
    failure_ = "no connection to " + host + " port " + service + ": " +
               (connect_error != 0 ? std::strerror(connect_error) : "no address to connect to");
    return false;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // output is gathered by the writer already
  in_fd_ = out_fd_ = fd;
  owns_fds_ = true;
  return true;
}

void Line::MakeRaw(int fd, bool serial) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return;
  saved_termios_ = settings;
  termios_fd_ = fd;
  cfmakeraw(&settings);  // no echo, no line editing, no signals, no output processing, 8 bits
  if (serial) {
    settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB);
    settings.c_cflag |= CLOCAL | CREAD;
  }
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &settings);
}

void Line::PrepareWriting() {
  write_fd_ = out_fd_;
  if (out_socket_ || owns_fds_ || IsRegularFile(out_fd_)) {
    // Sockets are written with MSG_DONTWAIT, own descriptors are
    // non-blocking already, and files never make a writer wait.
    nonblocking_write_ = true;
    return;
  }
  // A pipe or terminal shared with the board: a description of its own,
  // so that waiting can be avoided without changing the board's.
  std::string name = "/proc/self/fd/" + std::to_string(out_fd_);
  int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    write_fd_ = fd;
    owns_write_fd_ = true;
    nonblocking_write_ = true;
  }
}

void Line::Close() {
  if (termios_fd_ >= 0) {
    tcsetattr(termios_fd_, TCSANOW, &saved_termios_);
    termios_fd_ = -1;
  }
  if (owns_write_fd_ && write_fd_ >= 0) ::close(write_fd_);
  if (owns_fds_) {
    if (in_fd_ >= 0) ::close(in_fd_);
    if (out_fd_ >= 0 && out_fd_ != in_fd_) ::close(out_fd_);
  }
  in_fd_ = out_fd_ = write_fd_ = -1;
  owns_fds_ = owns_write_fd_ = socket_ = out_socket_ = nonblocking_write_ = modem_lines_ = false;
}

namespace {

// What a read that never waits gave: data, nothing yet, or the end of the
// line (closed by the peer, reset, or failed).
IoResult ReadResult(ssize_t n, std::size_t& got) {
  if (n > 0) {
    got = static_cast<std::size_t>(n);
    return IoResult::Done;
  }
  if (n == 0) return IoResult::Dead;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return IoResult::WouldBlock;
  return IoResult::Dead;
}

}  // namespace

IoResult Line::ReadAvailable(char* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  if (in_fd_ < 0) return IoResult::Dead;
  ++read_calls_;
  if (socket_) return ReadResult(::recv(in_fd_, buffer, capacity, MSG_DONTWAIT), got);
  pollfd p{in_fd_, POLLIN, 0};
  int ready = ::poll(&p, 1, 0);
  if (ready <= 0) return IoResult::WouldBlock;
  if ((p.revents & POLLIN) == 0) {
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) ? IoResult::Dead : IoResult::WouldBlock;
  }
  return ReadResult(::read(in_fd_, buffer, capacity), got);
}

IoResult Line::WriteAvailable(const char* bytes, std::size_t count, std::size_t& written) {
  written = 0;
  if (write_fd_ < 0) return IoResult::Dead;
  if (!nonblocking_write_) {
    // Only the board's own blocking description is at hand: write only
    // when the line says it takes output.
    pollfd p{write_fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) <= 0) return IoResult::WouldBlock;
    if ((p.revents & POLLOUT) == 0) return (p.revents & (POLLERR | POLLHUP)) ? IoResult::Dead : IoResult::WouldBlock;
  }
  while (written < count) {
    ++write_calls_;
    ssize_t n;
    if (out_socket_) {
      n = ::send(write_fd_, bytes + written, count - written, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else {
      n = ::write(write_fd_, bytes + written, count - written);
    }
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && Passing(errno)) return IoResult::WouldBlock;
    return IoResult::Dead;
  }
  return IoResult::Done;
}

void Line::WaitWritable(int ms) {
  if (write_fd_ < 0) return;
  pollfd p{write_fd_, POLLOUT, 0};
  ::poll(&p, 1, ms);
}

void Line::WaitReadable(int ms) {
  if (in_fd_ < 0) return;
  pollfd p{in_fd_, POLLIN, 0};
  ::poll(&p, 1, ms);
}

bool Line::Carrier() const {
  if (!modem_lines_) return true;
  int bits = 0;
  if (ioctl(in_fd_, TIOCMGET, &bits) != 0) return true;
  return (bits & TIOCM_CAR) != 0;
}

void Line::SetHardwareFlow(bool on) {
  if (!modem_lines_) return;
  termios settings{};
  if (tcgetattr(in_fd_, &settings) != 0) return;
  if (on) {
    settings.c_cflag |= CRTSCTS;
  } else {
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  }
  tcsetattr(in_fd_, TCSANOW, &settings);
}

}  // namespace fossil
