// Where the sysop sees the console: QU_CONSOLE's choice of standard output,
// the controlling terminal, a device or file, or nothing; a terminal is
// drawn on, anything else gets the bytes. And the console's part of every
// end of the process.
#include "platform/console/output_target.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/console/console.h"
#include "platform/console/console_state.h"
#include "platform/console/redraw.h"
#include "platform/console/screen_dump.h"
#include "platform/console/terminal_modes.h"
#include "platform/console/terminal_view.h"
#include "platform/dos/clock.h"
#include "platform/dos/open_retrying.h"
#include "platform/dos/settings.h"
#include "platform/process/signal_wake.h"
#include "platform/process/termination.h"

namespace console {

using internal::Console;
using internal::Kind;
using internal::State;

namespace {

bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    return strcasestr(value, "UTF-8") != nullptr || strcasestr(value, "UTF8") != nullptr;
  }
  return false;
}

// QU_CONSOLE could not be used: the sysop's screen is drawn nowhere.
void ReportUnusable(const char* value, int err) {
  dos::ReportSettingProblem("QU_CONSOLE", value,
                            dos::WriteFailureWords(value, err) + "; the sysop's screen is not shown");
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
      internal::Attach(fd, S_ISFIFO(st.st_mode) ? -1 : fd, true);
      return;
    }
    ReportUnusable(path, errno);
  } else {
    // A file receives what the console shows; nothing is read from it. It
    // is written as the logs are: never through a link in its place.
    const int fd = dos::OpenForWriting(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      internal::Attach(fd, -1, true);
      return;
    }
    ReportUnusable(path, errno);
  }
  internal::SetNone();
}

void FinishAtEnd() { FinishConsole(); }

}  // namespace

namespace internal {

// A keyboard that is a terminal goes to raw mode.
void Attach(int out_fd, int keyboard_fd, bool owns) {
  Console& c = State();
  c.out_fd = out_fd;
  c.keyboard_fd = keyboard_fd;
  c.owns_fd = owns;
  c.terminal_lost = false;
  c.pending.clear();
  if (::isatty(out_fd)) {
    c.kind = Kind::Drawn;
    proc::WakeOnResize();       // the view follows the terminal's size at once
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
  Console& c = State();
  c.kind = Kind::None;
  c.out_fd = -1;
  c.keyboard_fd = -1;
  c.owns_fd = false;
}

// The terminal's settings and the descriptor opened for it.
void Detach() {
  Console& c = State();
  terminal::RestoreAll();
  if (c.owns_fd && c.out_fd >= 0) ::close(c.out_fd);
  SetNone();
  c.hold_back = false;
  c.held.clear();
  c.pending.clear();
}

}  // namespace internal

void OpenConsole() {
  Console& c = State();
  internal::Detach();
  if (!c.finisher_registered) {
    proc::AtProcessEnd(FinishAtEnd);
    c.finisher_registered = true;
  }
  internal::ChooseScreenDump();
  c.last_tick_ms = dos::CurrentClock().SteadyMs();

  const std::string setting(dos::SettingValue("QU_CONSOLE"));
  const char* choice = setting.c_str();
  if (*choice == '\0') {
    c.kind = Kind::Undecided;
    c.hold_back = !::isatty(c.std_out);
  } else if (strcasecmp(choice, "stdio") == 0) {
    internal::Attach(c.std_out, c.std_in, false);
  } else if (strcasecmp(choice, "tty") == 0) {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      internal::Attach(fd, fd, true);
    } else {
      ReportUnusable(choice, errno);
      internal::SetNone();
    }
  } else if (strcasecmp(choice, "none") == 0) {
    internal::SetNone();
  } else {
    OpenPath(choice);
  }
}

namespace {

constexpr dos::SettingRow ConsoleSettings[] = {
    {.name = "QU_CONSOLE",
     .layer = dos::SettingLayer::Platform,
     .form = "",
     .words = "the sysop's screen: stdio, tty, a device, none (default: standard output, or nothing when the "
              "caller is on standard input and output)"},
    {.name = "QU_SCREEN",
     .layer = dos::SettingLayer::Platform,
     .form = "FILE",
     .words = "the final screen is written to FILE at the end"},
};

}  // namespace

void RegisterConsoleSettings() { dos::RegisterSettings(ConsoleSettings); }

int KeyboardDescriptor() { return State().keyboard_fd; }

bool IsDrawnTerminal() { return State().kind == Kind::Drawn; }

void FinishConsole() {
  Console& c = State();
  if (c.kind == Kind::Plain) internal::FlushPlain();
  if (c.kind == Kind::Drawn) internal::Redraw();
  if (c.kind == Kind::Drawn && !c.terminal_lost) {
    LeaveFinalFrame(c.view, c.out_fd, c.driver.Column(), c.driver.Row());
  }
  internal::Detach();
  internal::DumpScreenAtEnd();
}

}  // namespace console
