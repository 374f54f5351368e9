// What the wiring connects: the break and the keyboard around writes to the
// local console (the console itself takes neither), and the pause that
// shows what was written.
#include "platform/wiring/wiring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../support/fake_clock.h"
#include "../console/pipe.h"
#include "platform/console/console.h"
#include "platform/dos/clock.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/video/video.h"

namespace {

class Wiring : public testing::Test {
 protected:
  void SetUp() override {
    clock.Install();
    proc::ResetForTest();
    video::ResetVideoForTest();
    keyboard::ResetKeyboardForTest();
    console::SetStandardStreamsForTest(out.write_fd, in.read_fd);
    setenv("QU_CONSOLE", "stdio", 1);
    wiring::Start();
  }
  void TearDown() override {
    console::ResetConsoleForTest();
    console::SetStandardStreamsForTest(1, 0);
    keyboard::ResetKeyboardForTest();
    proc::ResetForTest();
    unsetenv("QU_CONSOLE");
  }
  FakeClock clock{2024, 5, 1, 10, 0, 0};
  Pipe out, in;
};

TEST_F(Wiring, TheConsoleNeverTakesTheBreakTheWiredWriteDoes) {
  proc::RequestBreak();
  EXPECT_EQ(console::Write("x"), 0);
  EXPECT_TRUE(proc::BreakPending());
  EXPECT_THROW(wiring::WriteConsole("y"), proc::ProcessEnd);
  EXPECT_EQ(proc::ExitCode(), 255);
}

TEST_F(Wiring, CtrlCTypedDuringLongOutputIsSeenAtTheNextTick) {
  in.Put("\x03");
  clock.Advance(100);
  console::Write("a");  // a tick, but the console does not read the keyboard
  EXPECT_FALSE(proc::BreakPending());
  clock.Advance(10);
  EXPECT_EQ(wiring::WriteConsole("b"), 0);  // no tick yet: the keyboard is not read
  EXPECT_FALSE(proc::BreakPending());
  clock.Advance(100);
  EXPECT_EQ(wiring::WriteConsole("c"), 0);  // the tick: Ctrl-C is read
  EXPECT_TRUE(proc::BreakPending());
  EXPECT_THROW(wiring::WriteConsole("d"), proc::ProcessEnd);
  EXPECT_EQ(proc::ExitCode(), 255);
}

TEST_F(Wiring, APauseShowsWhatWasWrittenBeforeIt) {
  wiring::WriteConsole("before the pause");
  std::string seen;
  clock.on_wait = [&](int) { seen += out.Drain(); };
  dos::Delay(10);
  EXPECT_EQ(seen, "before the pause");
}

}  // namespace
