// Giving the processor up while the door waits for a key: one pass of a
// wait blocks until a local key or line data arrives, a signal comes, or
// `max_ms` pass, whichever is first. The sysop's view is brought up to date
// first.
#pragma once

namespace idle {

constexpr int PassMs = 100;

void WaitForInput(int max_ms = PassMs);

}  // namespace idle
