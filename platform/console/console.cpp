#include "platform/console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/console/ansi_driver.h"
#include "platform/console/screen_dump.h"
#include "platform/console/terminal_modes.h"
#include "platform/console/terminal_view.h"
#include "platform/dos/clock.h"
#include "platform/dos/errors.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/termination.h"
#include "platform/video/video.h"

namespace console {
namespace {

enum class Kind {
  Undecided,  // the caller's line is not known yet
  None,       // the sysop sees nothing outside
  Plain,      // a stream that gets the bytes as written
  Drawn,      // a terminal the screen buffer is drawn on
};

constexpr std::size_t PlainFlushBytes = 4096;
constexpr std::size_t HeldBackLimit = 1 << 20;
constexpr std::int64_t RedrawMs = 30;

struct Console {
  Kind kind = Kind::Undecided;
  bool hold_back = false;  // undecided, with a plain stream to release to
  std::string held;        // bytes held back until the line is known
  int out_fd = -1;
  int keyboard_fd = -1;
  bool owns_fd = false;  // out_fd (and keyboard_fd, the same) was opened here
  std::string pending;   // bytes for a plain stream not written yet
  int deferred_error = 0;
  bool terminal_lost = false;
  AnsiDriver driver;
  TerminalView view;
  std::uint8_t text_attribute = 0x07;
  std::int64_t last_tick_ms = 0;
  std::string screen_path;
  int std_out = STDOUT_FILENO;
  int std_in = STDIN_FILENO;
  bool finisher_registered = false;
};

Console& C() {
  static Console console;
  return console;
}

bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    return strcasestr(value, "UTF-8") != nullptr || strcasestr(value, "UTF8") != nullptr;
  }
  return false;
}

int WriteAll(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 1000) > 0) continue;
      return dos::FromErrno(EAGAIN);
    }
    return dos::FromErrno(n < 0 ? errno : EIO);
  }
  return 0;
}

int FlushPlain() {
  Console& c = C();
  if (c.pending.empty()) return 0;
  const int error = WriteAll(c.out_fd, c.pending.data(), c.pending.size());
  c.pending.clear();  // what could not be written is lost, as on a failed device
  return error;
}

void Redraw() {
  Console& c = C();
  if (c.terminal_lost) return;
  winsize ws{};
  if (::ioctl(c.out_fd, TIOCGWINSZ, &ws) == 0) c.view.SetSize(ws.ws_col, ws.ws_row);
  video::TakeChanged();
  std::string out;
  c.view.Render(video::ScreenBuffer(), c.driver.Column(), c.driver.Row(), c.driver.TakeBells(), out);
  if (!out.empty() && WriteAll(c.out_fd, out.data(), out.size()) != 0) {
    // The sysop's terminal went away; the door goes on without its view.
    c.terminal_lost = true;
  }
}

// Takes a stream as the console: a terminal is drawn on, anything else
// gets the bytes. A keyboard that is a terminal goes to raw mode.
void Attach(int out_fd, int keyboard_fd, bool owns) {
  Console& c = C();
  c.out_fd = out_fd;
  c.keyboard_fd = keyboard_fd;
  c.owns_fd = owns;
  c.terminal_lost = false;
  c.pending.clear();
  if (::isatty(out_fd)) {
    c.kind = Kind::Drawn;
    terminal::MakeRaw(out_fd);  // what is typed there must not echo into the view
    terminal::MakeRaw(keyboard_fd);
    terminal::EnterScreen(out_fd);
    c.view.SetUtf8(LocaleIsUtf8());
    c.view.Invalidate();
    Redraw();
  } else {
    c.kind = Kind::Plain;
    terminal::MakeRaw(keyboard_fd);
  }
}

void SetNone() {
  Console& c = C();
  c.kind = Kind::None;
  c.out_fd = -1;
  c.keyboard_fd = -1;
  c.owns_fd = false;
}

// Gives back what the console holds: the terminal's settings and the
// descriptor opened for it.
void Detach() {
  Console& c = C();
  terminal::RestoreAll();
  if (c.owns_fd && c.out_fd >= 0) ::close(c.out_fd);
  SetNone();
  c.hold_back = false;
  c.held.clear();
  c.pending.clear();
}

void OpenPath(const char* path) {
  struct stat st {};
  const bool device = ::stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
  if (device) {
    // A device: read and write; a serial line must not wait for carrier.
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
      // A named pipe only shows: read back, the door's own output would be
      // taken for keys.
      Attach(fd, S_ISFIFO(st.st_mode) ? -1 : fd, true);
      return;
    }
  } else {
    // A file receives what the console shows; nothing is read from it.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd >= 0) {
      Attach(fd, -1, true);
      return;
    }
  }
  SetNone();
}

std::string AbsolutePath(const char* path) {
  if (path[0] == '/') return path;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return path;
  return std::string(cwd) + "/" + path;
}

// Every ~30 ms of writing: the view is brought up to date and the keyboard
// is looked at, so that Ctrl-C is seen during long output too.
void Tick() {
  Console& c = C();
  const std::int64_t now = dos::CurrentClock().SteadyMs();
  if (now - c.last_tick_ms < RedrawMs) return;
  c.last_tick_ms = now;
  if (c.kind == Kind::Drawn) Redraw();
  if (c.keyboard_fd >= 0) keyboard::KeyPressed();
}

void FinishAtEnd() { FinishConsole(); }

}  // namespace

int Write(std::string_view bytes) {
  proc::PollBreak();
  Console& c = C();
  c.driver.Put(bytes);
  int error = c.deferred_error;
  c.deferred_error = 0;
  switch (c.kind) {
    case Kind::Undecided:
      if (c.hold_back && c.held.size() < HeldBackLimit) {
        c.held.append(bytes.substr(0, HeldBackLimit - c.held.size()));
      }
      c.driver.TakeBells();
      break;
    case Kind::None:
      c.driver.TakeBells();
      break;
    case Kind::Plain:
      c.driver.TakeBells();  // the bell goes out among the bytes
      c.pending.append(bytes);
      if (c.pending.size() >= PlainFlushBytes) {
        const int e = FlushPlain();
        if (error == 0) error = e;
      }
      break;
    case Kind::Drawn:
      break;
  }
  Tick();
  return error;
}

int WriteChar(char c) { return Write(std::string_view(&c, 1)); }

int Flush() {
  Console& c = C();
  if (c.kind == Kind::Plain) return FlushPlain();
  if (c.kind == Kind::Drawn) Redraw();
  return 0;
}

void FlushBeforeWait() {
  const int error = Flush();
  if (error != 0) C().deferred_error = error;
}

int WhereX() { return C().driver.Column(); }
int WhereY() { return C().driver.Row(); }

void GotoXY(int column, int row) {
  if (column < 1 || column > video::Columns || row < 1 || row > video::Rows) return;
  C().driver.MoveTo(column, row);
}

void ClearEol() { C().driver.ClearToEndOfLine(C().text_attribute); }

void ClearScreen() {
  C().driver.ClearScreen(C().text_attribute);
  C().driver.MoveTo(1, 1);
}

void SetTextAttribute(std::uint8_t attribute) { C().text_attribute = attribute; }
std::uint8_t TextAttribute() { return C().text_attribute; }

void OpenConsole() {
  Console& c = C();
  Detach();
  if (!c.finisher_registered) {
    proc::AtProcessEnd(FinishAtEnd);
    c.finisher_registered = true;
  }
  const char* screen = std::getenv("QU_SCREEN");
  c.screen_path = screen != nullptr && *screen != '\0' ? AbsolutePath(screen) : std::string();
  c.last_tick_ms = dos::CurrentClock().SteadyMs();

  const char* choice = std::getenv("QU_CONSOLE");
  if (choice == nullptr || *choice == '\0') {
    c.kind = Kind::Undecided;
    c.hold_back = !::isatty(c.std_out);
  } else if (strcasecmp(choice, "stdio") == 0) {
    Attach(c.std_out, c.std_in, false);
  } else if (strcasecmp(choice, "tty") == 0) {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      Attach(fd, fd, true);
    } else {
      SetNone();
    }
  } else if (strcasecmp(choice, "none") == 0) {
    SetNone();
  } else {
    OpenPath(choice);
  }
}

void LineKnown(bool caller_on_stdio) {
  Console& c = C();
  if (c.kind != Kind::Undecided) return;
  std::string held;
  held.swap(c.held);
  c.hold_back = false;
  if (caller_on_stdio) {
    SetNone();
    return;
  }
  Attach(c.std_out, c.std_in, false);
  if (c.kind == Kind::Plain) {
    c.pending = std::move(held);
    const int error = FlushPlain();
    if (error != 0) c.deferred_error = error;
  }
}

int KeyboardDescriptor() { return C().keyboard_fd; }

bool IsDrawnTerminal() { return C().kind == Kind::Drawn; }

void FinishConsole() {
  Console& c = C();
  if (c.kind == Kind::Plain) FlushPlain();
  if (c.kind == Kind::Drawn) Redraw();
  if (c.kind == Kind::Drawn && !c.terminal_lost) {
    LeaveFinalFrame(c.view, c.out_fd, c.driver.Column(), c.driver.Row());
  }
  Detach();
  if (!c.screen_path.empty()) {
    const int error = WriteScreenDump(c.screen_path);
    if (error != 0) std::fprintf(stderr, "Screen dump %s not written: error %d\n", c.screen_path.c_str(), error);
  }
}

void ResetConsoleForTest(int fd) {
  Console& c = C();
  Detach();
  std::uint8_t* cells = video::ScreenBuffer();
  for (std::size_t i = 0; i < video::BufferBytes; i += 2) {
    cells[i] = 0x20;
    cells[i + 1] = 0x07;
  }
  video::TakeChanged();
  c.driver.Reset();
  c.text_attribute = 0x07;
  c.deferred_error = 0;
  c.screen_path.clear();
  c.last_tick_ms = dos::CurrentClock().SteadyMs();
  if (fd >= 0) {
    c.kind = Kind::Plain;
    c.out_fd = fd;
  }
}

void SetStandardStreamsForTest(int output_fd, int input_fd) {
  C().std_out = output_fd;
  C().std_in = input_fd;
}

}  // namespace console
