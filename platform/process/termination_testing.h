// Test resets of the termination protocol (tests include platform/testing.h).
#pragma once

namespace proc {

// Forgets every recorded end, the exit procedure and pending signals, as at
// process start.
void ResetForTest();

}  // namespace proc
