#include "platform/console/terminal_modes.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/console/terminal_view.h"
#include "platform/dos/full_write.h"

namespace console::terminal {
namespace {

// What was changed, kept in static storage for the signal handlers.
struct Changed {
  int fd;         // the descriptor put in raw mode
  int screen_fd;  // the descriptor the alternate screen was entered on
  bool raw;       // saved holds the settings to put back
  bool screen;    // the alternate screen is to be left
  dev_t device;   // the terminal, to notice a second descriptor of it
  termios saved;
};

constexpr int MaxChanged = 4;
Changed changed[MaxChanged];
volatile std::sig_atomic_t changed_count = 0;

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr int FatalCount = sizeof FatalSignals / sizeof FatalSignals[0];
struct sigaction previous[FatalCount];
bool handlers_installed = false;

// The closing text and its terminal; not touched by the signal handlers.
std::string closing_text;
int closing_fd = -1;

void PutBackFromHandler() {
  const char* leave = TerminalView::LeaveSequence();
  const std::size_t leave_length = std::strlen(leave);
  for (int i = changed_count - 1; i >= 0; --i) {
    const Changed& c = changed[i];
    if (c.screen) {
      ssize_t ignored = ::write(c.screen_fd, leave, leave_length);
      (void)ignored;
    }
    if (c.raw) tcsetattr(c.fd, TCSANOW, &c.saved);
  }
  changed_count = 0;
}

extern "C" void OnFatalSignal(int signal_number) {
  PutBackFromHandler();
  // The signal's earlier disposition takes over; the signal is blocked in
  // here, so it is delivered to that disposition when this handler returns
  // (or, for a fault, when the instruction faults again).
  for (int i = 0; i < FatalCount; ++i) {
    if (FatalSignals[i] == signal_number) sigaction(signal_number, &previous[i], nullptr);
  }
  raise(signal_number);
}

void RestoreAtExit() { RestoreAll(); }

void InstallHandlers() {
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    // A process that leaves by exit() without the normal end still gives
    // the terminal back.
    std::atexit(RestoreAtExit);
    at_exit_registered = true;
  }
  if (handlers_installed) return;
  struct sigaction sa {};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (int i = 0; i < FatalCount; ++i) sigaction(FatalSignals[i], &sa, &previous[i]);
  handlers_installed = true;
}

void RemoveHandlers() {
  if (!handlers_installed) return;
  for (int i = 0; i < FatalCount; ++i) sigaction(FatalSignals[i], &previous[i], nullptr);
  handlers_installed = false;
}

Changed* Find(int fd, dev_t device) {
  for (int i = 0; i < changed_count; ++i) {
    if (changed[i].fd == fd || changed[i].screen_fd == fd || (device != 0 && changed[i].device == device))
      return &changed[i];
  }
  return nullptr;
}

Changed* Add(int fd, dev_t device) {
  if (changed_count >= MaxChanged) return nullptr;
  Changed& c = changed[changed_count];
  c.fd = fd;
  c.screen_fd = fd;
  c.raw = false;
  c.screen = false;
  c.device = device;
  std::memset(&c.saved, 0, sizeof c.saved);
  InstallHandlers();
  changed_count = changed_count + 1;
  return &c;
}

dev_t DeviceOf(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return 0;
  return st.st_rdev;
}

void WriteClosingText() {
  // A terminal that takes nothing more is left as it is.
  dos::WriteFully(closing_fd, closing_text.data(), closing_text.size());
  closing_text.clear();
  closing_fd = -1;
}

}  // namespace

void SetClosingText(int fd, std::string text) {
  closing_fd = fd;
  closing_text = std::move(text);
}

bool MakeRaw(int fd) {
  if (fd < 0 || !isatty(fd)) return false;
  const dev_t device = DeviceOf(fd);
  Changed* c = Find(fd, device);
  if (c != nullptr && c->raw) return true;
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) return false;
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (c == nullptr) c = Add(fd, device);
  if (c == nullptr) return false;
  c->fd = fd;
  c->saved = saved;
  c->raw = true;  // set before the change, so that a signal in between puts it back
  if (tcsetattr(fd, TCSADRAIN, &raw) != 0) {
    c->raw = false;
    return false;
  }
  return true;
}

void EnterScreen(int fd) {
  if (fd < 0) return;
  const dev_t device = DeviceOf(fd);
  Changed* c = Find(fd, device);
  if (c == nullptr) c = Add(fd, device);
  if (c == nullptr || c->screen) return;
  c->screen_fd = fd;
  c->screen = true;
  const char* enter = TerminalView::EnterSequence();
  ssize_t ignored = ::write(fd, enter, std::strlen(enter));
  (void)ignored;
}

void RestoreAll() {
  const char* leave = TerminalView::LeaveSequence();
  for (int i = changed_count - 1; i >= 0; --i) {
    Changed& c = changed[i];
    if (c.screen) {
      ssize_t ignored = ::write(c.screen_fd, leave, std::strlen(leave));
      (void)ignored;
      c.screen = false;
      if (c.screen_fd == closing_fd) WriteClosingText();
    }
    if (c.raw) {
      tcsetattr(c.fd, TCSADRAIN, &c.saved);
      c.raw = false;
    }
    changed_count = i;
  }
  RemoveHandlers();
}

bool AnyChanged() { return changed_count > 0; }

}  // namespace console::terminal
