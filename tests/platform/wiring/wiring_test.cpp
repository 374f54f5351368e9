// What the wiring connects: the break and the keyboard around writes to the
// local console (the console itself takes neither), and the pause that
// shows what was written.
#include "platform/wiring/wiring.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/console.h"
#include "platform/dos/clock.h"
#include "platform/process/termination.h"
#include "stdio_console.h"

namespace {

class Wiring : public StdioConsoleTest {
 protected:
  void SetUp() override {
    StdioConsoleTest::SetUp();
    wiring::Start();
  }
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
