// The console's output: what is written goes through the console driver
// into the screen buffer, and on to where the sysop sees it.
#include "platform/console/console.h"

#include "platform/console/console_state.h"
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

void FlushBeforeWait() {
  const int error = Flush();
  if (error != 0) internal::State().deferred_error = error;
}

}  // namespace console
