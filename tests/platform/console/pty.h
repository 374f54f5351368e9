// A pseudo-terminal for tests: the master end stands for the sysop's
// terminal emulator, the slave end for the terminal the door draws on.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/read_within.h"

struct Pty {
  int master = -1;
  int slave = -1;  // the test's own descriptor of the slave end
  std::string slave_path;
  std::string received;  // everything read from the master so far

  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave_path = ::ptsname(master);
    slave = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ::ioctl(master, TIOCSWINSZ, &ws);
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool Ok() const { return master >= 0 && slave >= 0; }

  // Reads from the master until `needle` has arrived (true) or nothing more
  // comes for a long while (false).
  bool ReadUntil(const std::string& needle) {
    while (received.find(needle) == std::string::npos) {
      if (ReadWithin(master, received, 5000) != ReadResult::Some) return false;
    }
    return true;
  }

  // Types bytes on the terminal and waits until they can be read at the
  // slave end.
  bool Type(const std::string& bytes) {
    if (::write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return false;
    pollfd p{slave, POLLIN, 0};
    return ::poll(&p, 1, 5000) > 0;
  }

  termios Settings() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
};

inline bool SameSettings(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag || a.c_lflag != b.c_lflag)
    return false;
  for (int i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}
