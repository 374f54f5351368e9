// Giving the processor up while the door waits for a key: one pass of a
// wait blocks until a local key or line data arrives, a signal comes, or
// `max_ms` pass, whichever is first. A lone ESC under way shortens it to
// the rest of its short wait. Flushing the view before and taking a break
// after are the wiring's (platform/wiring/wiring.h).
#pragma once

namespace idle {

constexpr int PassMs = 100;

void WaitForInput(int max_ms = PassMs);

}  // namespace idle
