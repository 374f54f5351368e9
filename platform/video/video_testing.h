// Test resets of the screen buffer (tests include platform/testing.h).
#pragma once

namespace video {

// The adapter as if QU_VIDEO said it (nullptr: QU_VIDEO is read again), and
// a blank screen.
void ResetVideoForTest(const char* adapter = "VGA");

}  // namespace video
