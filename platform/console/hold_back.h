// The hold-back: without QU_CONSOLE, what is written before the caller's
// line is known is kept until it is known whose standard output it is.
#pragma once

#include <string_view>

namespace console {

// Without QU_CONSOLE the sysop's screen goes to standard output unless the
// caller's line is standard input and output; until the line is known (the
// wiring tells when the kit opens the caller's port, or learns the call is
// local) what is written is kept in the screen buffer and held back. An end of
// the process before that shows nothing outside (the caller may be on
// standard output).
void LineKnown(bool caller_on_stdio);

namespace internal {

// Keeps what is written while the caller's line is not known.
void HoldBack(std::string_view bytes);

}  // namespace internal

}  // namespace console
