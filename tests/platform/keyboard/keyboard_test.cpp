// The BIOS keyboard: key waiting, ReadKey with extended keys, the lone ESC
// after its wait, and the keyboard's descriptor as the console gives it.
#include "platform/keyboard/keyboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "../../support/fake_clock.h"
#include "../console/pty.h"
#include "platform/console/console.h"
#include "platform/console/output_target.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/video/video.h"
#include "platform/wiring/wiring.h"
#include "tests/support/fresh_platform.h"
#include "tests/support/pipe.h"

namespace {

// Time moves only when a test or a wait moves the clock, so the waits below can be checked to the
// millisecond. TearDown undoes what single tests change, QU_CONSOLE included.
class Keyboard : public testing::Test {
 protected:
  void SetUp() override {
    clock.Install();
    FreshPlatform();
  }
  void TearDown() override {
    console::ResetConsoleForTest();
    console::SetStandardStreamsForTest(1, 0);
    keyboard::ResetKeyboardForTest();
    unsetenv("QU_CONSOLE");
  }
  FakeClock clock{2024, 5, 1, 10, 0, 0};
};

TEST_F(Keyboard, ExtendedKeysReadAsZeroThenTheScanCode) {
  EXPECT_FALSE(keyboard::KeyPressed());
  // The literal is split because a hex escape takes every hex digit that follows: \x1bd in one
  // piece would be a single number, not ESC and then d.
  keyboard::InjectForTest(
      "a\x1b[A\x1b"
      "d");
  ASSERT_TRUE(keyboard::KeyPressed());
  EXPECT_EQ(wiring::ReadKey(), 'a');
  EXPECT_EQ(wiring::ReadKey(), 0);
  EXPECT_TRUE(keyboard::KeyPressed());  // the scan code is still waiting
  EXPECT_EQ(wiring::ReadKey(), 0x48);
  EXPECT_EQ(wiring::ReadKey(), 0);
  EXPECT_EQ(wiring::ReadKey(), 0x20);
  EXPECT_FALSE(keyboard::KeyPressed());
  EXPECT_EQ(clock.waits, 0);
}

TEST_F(Keyboard, ALoneEscWaitsItsShortWhile) {
  keyboard::InjectForTest("\x1b");
  // ESC may be the start of a longer sequence, so it counts as a key only once the wait has run
  // out.
  EXPECT_FALSE(keyboard::KeyPressed());
  EXPECT_EQ(keyboard::EscapeWaitLeftMs(), keyboard::EscapeWaitMs);
  clock.Advance(keyboard::EscapeWaitMs - 1);
  EXPECT_FALSE(keyboard::KeyPressed());
  EXPECT_EQ(keyboard::EscapeWaitLeftMs(), 1);
  clock.Advance(1);
  ASSERT_TRUE(keyboard::KeyPressed());
  EXPECT_EQ(wiring::ReadKey(), 0x1B);
  EXPECT_EQ(keyboard::EscapeWaitLeftMs(), -1);
}

TEST_F(Keyboard, ReadKeyWaitsNoLongerThanTheEscWait) {
  std::vector<int> waits;
  clock.on_wait = [&waits](int ms) { waits.push_back(ms); };
  keyboard::InjectForTest("\x1b");
  EXPECT_EQ(wiring::ReadKey(), 0x1B);
  // One wait of just the ESC time, not the 100 ms slices of the next test.
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0], keyboard::EscapeWaitMs);
}

TEST_F(Keyboard, ReadKeyGivesTheProcessorUpUntilAKeyComes) {
  std::vector<int> waits;
  clock.on_wait = [&waits](int ms) {
    waits.push_back(ms);
    // The key arrives inside the third wait, so ReadKey must look again after each wait and make
    // no fourth.
    if (waits.size() == 3) keyboard::InjectForTest("k");
  };
  EXPECT_EQ(wiring::ReadKey(), 'k');
  EXPECT_EQ(waits, (std::vector<int>{100, 100, 100}));
}

TEST_F(Keyboard, ABreakDuringTheWaitEndsTheProcess) {
  clock.on_wait = [](int) { keyboard::InjectForTest("\x03"); };
  EXPECT_THROW(wiring::ReadKey(), proc::ProcessEnd);
  EXPECT_EQ(proc::ExitCode(), 255);
}

TEST_F(Keyboard, AStreamGivesItsBytesAsKeysUntilItsEnd) {
  Pipe out, in;
  console::SetStandardStreamsForTest(out.write_fd, in.read_fd);
  setenv("QU_CONSOLE", "stdio", 1);
  console::OpenConsole();
  EXPECT_EQ(keyboard::InputDescriptor(), in.read_fd);
  // A stream is not decoded: the ESC O P that gives 0 and 3B on a terminal comes through here byte
  // for byte.
  in.Put("\x1bOPy");
  std::string keys;
  while (keyboard::KeyPressed()) keys += wiring::ReadKey();
  EXPECT_EQ(keys, "\x1bOPy");
  in.CloseWrite();
  EXPECT_FALSE(keyboard::KeyPressed());
  EXPECT_EQ(keyboard::InputDescriptor(), -1);  // no more keys: a wait does not watch it
}

TEST_F(Keyboard, ATerminalIsDecodedAndCtrlCIsTheBreak) {
  Pty pty;
  if (!pty.Ok()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  setenv("QU_CONSOLE", pty.slave_path.c_str(), 1);
  setenv("LANG", "C.UTF-8", 1);
  console::OpenConsole();
  ASSERT_TRUE(console::IsDrawnTerminal());

  // ESC O P becomes 0 and 3B, x stays itself, and the last sequence becomes 0 and 4B: five reads
  // in all.
  ASSERT_TRUE(pty.Type("\x1bOPx\x1b[1;5D"));
  std::string keys;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(keyboard::KeyPressed());
    keys += wiring::ReadKey();
  }
  // The length is given because the text holds zero bytes, and the first would end it.
  EXPECT_EQ(keys, std::string("\0\x3Bx\0\x4B", 5));
  EXPECT_FALSE(keyboard::KeyPressed());

  ASSERT_TRUE(pty.Type("\x03"));
  // KeyPressed takes the Ctrl-C in but reports no key; it turns into a pending break.
  EXPECT_FALSE(keyboard::KeyPressed());
  EXPECT_TRUE(proc::BreakPending());
  proc::ResetForTest();
  console::FinishConsole();
}

}  // namespace
