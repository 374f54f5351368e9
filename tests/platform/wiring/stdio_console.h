// The local console on standard output and input (QU_CONSOLE=stdio), both
// pipes, on a clock that only moves when someone waits and notes which
// descriptors a wait watched. A test opens the console its own way.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <vector>

#include "platform/console/console.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/video/video.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fresh_platform.h"
#include "tests/support/pipe.h"

class WatchingClock : public FakeClock {
 public:
  WatchingClock() : FakeClock(2024, 5, 1, 10, 0, 0) {}
  void Wait(int ms, std::span<const int> fds) override {
    watched.assign(fds.begin(), fds.end());
    FakeClock::Wait(ms, fds);
  }
  std::vector<int> watched;
};

class StdioConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    clock.Install();
    FreshPlatform();
    console::SetStandardStreamsForTest(out.write_fd, in.read_fd);
    setenv("QU_CONSOLE", "stdio", 1);
  }
  void TearDown() override {
    console::ResetConsoleForTest();
    console::SetStandardStreamsForTest(1, 0);
    FreshPlatform();
    unsetenv("QU_CONSOLE");
  }
  WatchingClock clock;
  Pipe out, in;
};
