#include "platform/keyboard/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/console/console.h"
#include "platform/console/output_target.h"
#include "platform/dos/clock.h"
#include "platform/keyboard/decoder.h"
#include "platform/keyboard/keyboard_testing.h"

namespace keyboard {
namespace {

struct Keyboard {
  Decoder decoder;
  std::optional<Key> next;  // a decoded key not read yet
  bool scan_left = false;   // TakeKey gave 0: the scan code comes next
  std::uint8_t scan = 0;
  int fd = -2;                    // the descriptor last read, -2 none yet
  bool terminal = false;          // it is a terminal: its sequences are decoded
  bool at_end = false;            // its input ended
  std::int64_t escape_since = 0;  // when the incomplete sequence last grew
};

Keyboard& K() {
  static Keyboard keyboard;
  return keyboard;
}

std::int64_t Now() { return dos::CurrentClock().SteadyMs(); }

// Takes in what the keyboard's descriptor has, without waiting.
void Pump() {
  Keyboard& k = K();
  const int fd = console::KeyboardDescriptor();
  if (fd != k.fd) {
    k.fd = fd;
    k.terminal = fd >= 0 && ::isatty(fd);
    k.at_end = false;
  }
  while (fd >= 0 && !k.at_end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) break;
    if (p.revents & POLLNVAL) {
      k.at_end = true;
      break;
    }
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      k.at_end = true;  // end of input, or the terminal hung up
      break;
    }
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    if (k.terminal) {
      k.decoder.Feed(bytes);
      if (k.decoder.Pending()) k.escape_since = Now();
    } else {
      k.decoder.FeedPlain(bytes);
    }
    if (n < static_cast<ssize_t>(sizeof buffer)) break;
  }
  if (k.decoder.Pending() && Now() - k.escape_since >= EscapeWaitMs) k.decoder.TimeOut();
}

}  // namespace

bool KeyPressed() {
  Keyboard& k = K();
  if (k.scan_left || k.next) return true;
  Pump();
  Key key;
  if (k.decoder.Take(key)) k.next = key;
  return k.next.has_value();
}

char TakeKey() {
  Keyboard& k = K();
  if (k.scan_left) {
    k.scan_left = false;
    return static_cast<char>(k.scan);
  }
  if (!KeyPressed()) return 0;
  const Key key = *k.next;
  k.next.reset();
  if (key.ascii == 0) {
    k.scan_left = true;
    k.scan = key.scan;
  }
  return static_cast<char>(key.ascii);
}

int InputDescriptor() {
  const Keyboard& k = K();
  const int fd = console::KeyboardDescriptor();
  if (fd < 0 || (fd == k.fd && k.at_end)) return -1;
  return fd;
}

int EscapeWaitLeftMs() {
  const Keyboard& k = K();
  if (!k.decoder.Pending()) return -1;
  const std::int64_t left = EscapeWaitMs - (Now() - k.escape_since);
  return left < 0 ? 0 : static_cast<int>(left);
}

void InjectForTest(std::string_view terminal_bytes) {
  Keyboard& k = K();
  k.decoder.Feed(terminal_bytes);
  if (k.decoder.Pending()) k.escape_since = Now();
}

void ResetKeyboardForTest() { K() = Keyboard{}; }

}  // namespace keyboard
