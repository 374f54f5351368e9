// The console's output: what is written goes through the console driver
// into the screen buffer, and on to where the sysop sees it.
#include "platform/console/console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/console/console_state.h"
#include "platform/console/hold_back.h"
#include "platform/console/redraw.h"
#include "platform/dos/full_write.h"

namespace console {

using internal::Kind;

namespace internal {

int FlushPlain() {
  Console& c = State();
  if (c.pending.empty()) return 0;
  const int error = dos::WriteFully(c.out_fd, c.pending.data(), c.pending.size());
  c.pending.clear();  // what could not be written is lost, as on a failed device
  return error;
}

}  // namespace internal

int Write(std::string_view bytes) {
  internal::Console& c = internal::State();
  c.driver.Put(bytes);
  int error = c.deferred_error;
  c.deferred_error = 0;
  switch (c.kind) {
    case Kind::Undecided:
      internal::HoldBack(bytes);
      c.driver.TakeBells();
      break;
    case Kind::None:
      c.driver.TakeBells();
      break;
    case Kind::Plain:
      c.driver.TakeBells();  // the bell goes out among the bytes
      c.pending.append(bytes);
      if (c.pending.size() >= internal::PlainFlushBytes) {
        const int e = internal::FlushPlain();
        if (error == 0) error = e;
      }
      break;
    case Kind::Drawn:
      break;
  }
  internal::Tick();
  return error;
}

int WriteChar(char c) { return Write(std::string_view(&c, 1)); }

int Flush() {
  internal::Console& c = internal::State();
  if (c.kind == Kind::Plain) return internal::FlushPlain();
  if (c.kind == Kind::Drawn) internal::Redraw();
  return 0;
}

bool TerminalLost() { return internal::State().terminal_lost; }

bool ShowsOnConsole(int fd) {
  const int out = internal::State().out_fd;
  if (out < 0 || fd < 0) return false;
  if (isatty(out) && isatty(fd)) {
    // The controlling terminal and the terminal itself are one screen.
    const char* name = ttyname(fd);
    if (name == nullptr) return true;
    const std::string first = name;
    const char* other = ttyname(out);
    return other == nullptr || first == other;
  }
  struct stat a {
  }, b{};
  return fstat(out, &a) == 0 && fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void FlushBeforeWait() {
  const int error = Flush();
  if (error != 0) internal::State().deferred_error = error;
}

}  // namespace console
