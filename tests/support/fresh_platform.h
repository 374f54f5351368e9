// The platform as a test starts from: no end of the process pending, a
// blank VGA screen, a local console that keeps what is written in the
// screen buffer and sends it to `console_fd` (-1: nowhere), no key waiting.
#pragma once

#include "platform/testing.h"

inline void FreshPlatform(int console_fd = -1) {
  proc::ResetForTest();
  video::ResetVideoForTest();
  console::ResetConsoleForTest(console_fd);
  keyboard::ResetKeyboardForTest();
}
