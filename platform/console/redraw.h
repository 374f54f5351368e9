// Bringing a drawn terminal up to date: at every flush, and on the tick
// every ~30 ms of writing.
#pragma once

#include <cstdint>

namespace console {

// Writing ticks every ~30 ms (a drawn terminal is redrawn then): the count
// of ticks so far. The platform's wiring looks at the keyboard at each one,
// so that Ctrl-C is seen during long output too. Writing itself never
// reads the keyboard and never ends the process.
std::uint64_t Ticks();

namespace internal {

// Draws the changed cells on a drawn terminal; the tick every ~30 ms of
// writing.
void Redraw();
void Tick();

}  // namespace internal

}  // namespace console
