// Test resets of the local console (tests include platform/testing.h).
#pragma once

namespace console {

// A console that keeps everything in the screen buffer and sends the plain
// bytes to `fd` (-1: nowhere).
void ResetConsoleForTest(int fd = -1);
// The descriptors that stand for standard output and input (1 and 0 unless
// set here), for OpenConsole and LineKnown.
void SetStandardStreamsForTest(int output_fd, int input_fd);

}  // namespace console
