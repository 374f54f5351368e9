// The wait for input as the wiring makes it: the view first, then one idle
// wait on the clock for the line and the keyboard, then the break.
#include "platform/wiring/wiring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "../../support/fake_clock.h"
#include "../console/pipe.h"
#include "platform/console/console.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/video/video.h"

namespace {

class WatchingClock : public FakeClock {
 public:
  WatchingClock() : FakeClock(2024, 5, 1, 10, 0, 0) {}
  void Wait(int ms, std::span<const int> fds) override {
    watched.assign(fds.begin(), fds.end());
    FakeClock::Wait(ms, fds);
  }
  std::vector<int> watched;
};

class IdleWait : public testing::Test {
 protected:
  void SetUp() override {
    clock.Install();
    proc::ResetForTest();
    video::ResetVideoForTest();
    keyboard::ResetKeyboardForTest();
    console::SetStandardStreamsForTest(out.write_fd, in.read_fd);
    setenv("QU_CONSOLE", "stdio", 1);
    console::OpenConsole();
  }
  void TearDown() override {
    console::ResetConsoleForTest();
    console::SetStandardStreamsForTest(1, 0);
    keyboard::ResetKeyboardForTest();
    unsetenv("QU_CONSOLE");
  }
  WatchingClock clock;
  Pipe out, in;
};

TEST_F(IdleWait, FlushesThenWaitsOnTheKeyboard) {
  console::Write("prompt");
  std::string seen_at_wait;
  clock.on_wait = [&](int) { seen_at_wait = out.Drain(); };
  wiring::WaitForInput(250);
  EXPECT_EQ(seen_at_wait, "prompt");
  EXPECT_EQ(clock.waits, 1);
  EXPECT_EQ(clock.SteadyMs(), 250);
  EXPECT_NE(std::find(clock.watched.begin(), clock.watched.end(), in.read_fd), clock.watched.end());
}

TEST_F(IdleWait, AnEscUnderWayShortensTheWait) {
  keyboard::InjectForTest("\x1b");
  clock.Advance(20);
  wiring::WaitForInput();
  EXPECT_EQ(clock.SteadyMs(), keyboard::EscapeWaitMs);
}

TEST_F(IdleWait, ABreakDuringTheWaitEndsTheProcess) {
  clock.on_wait = [](int) { proc::RequestBreak(); };
  EXPECT_THROW(wiring::WaitForInput(), proc::ProcessEnd);
  EXPECT_EQ(proc::ExitCode(), 255);
}

TEST_F(IdleWait, AFailedFlushIsToldToTheNextWrite) {
  std::signal(SIGPIPE, SIG_IGN);
  out.CloseRead();
  console::Write("lost");
  wiring::WaitForInput();
  EXPECT_NE(console::Write("x"), 0);
}

}  // namespace
