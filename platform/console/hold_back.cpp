// The hold-back: without QU_CONSOLE, what is written before the caller's
// line is known stays in the screen buffer (and, for a plain standard
// output, in memory) until it is known whether standard output is the
// sysop's or the caller's.
#include "platform/console/hold_back.h"

#include <string>
#include <utility>

#include "platform/console/console_state.h"
#include "platform/console/output_target.h"

namespace console {

namespace internal {

void HoldBack(std::string_view bytes) {
  Console& c = State();
  if (c.hold_back && c.held.size() < HeldBackLimit) c.held.append(bytes.substr(0, HeldBackLimit - c.held.size()));
}

}  // namespace internal

void LineKnown(bool caller_on_stdio) {
  internal::Console& c = internal::State();
  if (c.kind != internal::Kind::Undecided) return;
  std::string held;
  held.swap(c.held);
  c.hold_back = false;
  if (caller_on_stdio) {
    internal::SetNone();
    return;
  }
  internal::Attach(c.std_out, c.std_in, false);
  if (c.kind == internal::Kind::Plain) {
    c.pending = std::move(held);
    const int error = internal::FlushPlain();
    if (error != 0) c.deferred_error = error;
  }
}

}  // namespace console
