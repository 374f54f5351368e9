// The wait for input as the wiring makes it: the view first, then one idle
// wait on the clock for the line and the keyboard, then the break.
#include "platform/wiring/wiring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>

#include "platform/console/console.h"
#include "platform/console/output_target.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/signal_wake.h"
#include "platform/process/termination.h"
#include "stdio_console.h"

namespace {

class IdleWait : public StdioConsoleTest {
 protected:
  void SetUp() override {
    StdioConsoleTest::SetUp();
    console::OpenConsole();
  }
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

// A signal that comes just before the wait ends it through the wake
// descriptor, and the wait empties it for the next one.
TEST_F(IdleWait, WatchesTheSignalWakeAndEmptiesIt) {
  proc::WakeOnResize();
  clock.on_wait = [](int) { std::raise(SIGWINCH); };
  wiring::WaitForInput(60000);
  EXPECT_NE(std::find(clock.watched.begin(), clock.watched.end(), proc::SignalWakeDescriptor()), clock.watched.end());
  EXPECT_EQ(clock.SteadyMs(), 0);  // woken at once
  clock.on_wait = nullptr;
  wiring::WaitForInput(60000);
  EXPECT_EQ(clock.SteadyMs(), 60000);  // nothing left to wake it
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
