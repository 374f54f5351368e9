// Where the console's bytes go when it is not a terminal: QU_CONSOLE, the
// output held back until the caller's line is known, and failed writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "../../support/temp_dir.h"
#include "platform/console/console.h"
#include "platform/console/hold_back.h"
#include "platform/console/output_target.h"
#include "platform/dos/errors.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/video/video.h"
#include "screen_cells.h"
#include "tests/support/fresh_platform.h"
#include "tests/support/pipe.h"

namespace {

class ConsoleStreams : public testing::Test {
 protected:
  void SetUp() override {
    // With SIGPIPE ignored, a write to a pipe without a reader fails with EPIPE instead of ending
    // the test process.
    std::signal(SIGPIPE, SIG_IGN);
    FreshPlatform();
    // Values left in the environment would choose another output or write a dump.
    unsetenv("QU_CONSOLE");
    unsetenv("QU_SCREEN");
    console::SetStandardStreamsForTest(out.write_fd, in.read_fd);
  }
  void TearDown() override {
    console::ResetConsoleForTest();
    // The pipes are closed when the fixture is destroyed, after this runs, so the console must be
    // back on descriptors 1 and 0 by then.
    console::SetStandardStreamsForTest(1, 0);
    unsetenv("QU_CONSOLE");
  }
  Pipe out, in;
};

// Until LineKnown is called, writes and flushes succeed and fill the screen buffer, but nothing
// leaves the process and there is no keyboard. LineKnown(false) then releases the held bytes in
// order.
TEST_F(ConsoleStreams, HeldBackUntilTheLineIsKnownThenReleased) {
  console::OpenConsole();
  EXPECT_EQ(console::Write("banner\r\n"), 0);
  EXPECT_EQ(console::Flush(), 0);
  EXPECT_EQ(out.Drain(), "");
  EXPECT_EQ(console::KeyboardDescriptor(), -1);
  EXPECT_EQ(RowText(1), "banner");

  console::LineKnown(false);
  EXPECT_EQ(out.Drain(), "banner\r\n");
  EXPECT_EQ(console::KeyboardDescriptor(), in.read_fd);
  console::Write("\x1b[1;33mmore");
  console::Flush();
  EXPECT_EQ(out.Drain(), "\x1b[1;33mmore");  // unchanged, as a redirected door's output
  EXPECT_FALSE(console::IsDrawnTerminal());
}

// LineKnown(true) means that standard output carries the caller's session. Console bytes there
// would mix with it, so both held and later ones are dropped while the screen buffer keeps
// following.
TEST_F(ConsoleStreams, DiscardedWhenTheCallerIsOnStandardOutput) {
  console::OpenConsole();
  console::Write("banner\r\n");
  console::LineKnown(true);
  console::Write("later\x07");
  console::Flush();
  console::FinishConsole();
  EXPECT_EQ(out.Drain(), "");
  EXPECT_EQ(console::KeyboardDescriptor(), -1);
  EXPECT_EQ(RowText(1), "banner");
  EXPECT_EQ(RowText(2), "later");
}

TEST_F(ConsoleStreams, AnEndBeforeTheLineIsKnownShowsNothing) {
  console::OpenConsole();
  console::Write("banner\r\n");
  console::FinishConsole();
  EXPECT_EQ(out.Drain(), "");
}

// An explicit QU_CONSOLE settles the target at once, so even LineKnown(true) does not discard
// anything.
TEST_F(ConsoleStreams, AChosenConsoleIgnoresTheLine) {
  setenv("QU_CONSOLE", "stdio", 1);
  console::OpenConsole();
  console::Write("a");
  console::LineKnown(true);
  console::Write("b");
  console::FinishConsole();
  EXPECT_EQ(out.Drain(), "ab");
}

TEST_F(ConsoleStreams, NoneShowsNothing) {
  setenv("QU_CONSOLE", "none", 1);
  console::OpenConsole();
  console::Write("a");
  console::LineKnown(false);
  console::FinishConsole();
  EXPECT_EQ(out.Drain(), "");
  EXPECT_EQ(console::KeyboardDescriptor(), -1);
}

// The file gets the written bytes as they are, escape sequences included, and offers no keyboard.
TEST_F(ConsoleStreams, AFilePathReceivesTheBytes) {
  TempDir dir;
  setenv("QU_CONSOLE", (dir.Path() + "/console.log").c_str(), 1);
  console::OpenConsole();
  EXPECT_FALSE(console::IsDrawnTerminal());
  EXPECT_EQ(console::KeyboardDescriptor(), -1);
  console::Write("one\r\n\x1b[2J");
  console::FinishConsole();
  EXPECT_EQ(TempDir::Read("console.log"), "one\r\n\x1b[2J");
}

// A named pipe that another program shows is written only: read back as
// the keyboard, the door's own output would be taken for the sysop's keys.
TEST_F(ConsoleStreams, ANamedPipeReceivesTheBytesAndIsNoKeyboard) {
  TempDir dir;
  const std::string path = dir.Path() + "/view";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // The reading end is opened first, and without blocking: a plain open would wait here for a
  // writer that this same thread has yet to create.
  const int viewer = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(viewer, 0);
  setenv("QU_CONSOLE", path.c_str(), 1);
  console::OpenConsole();
  EXPECT_EQ(console::KeyboardDescriptor(), -1);
  console::Write("shown\r\n");
  console::FinishConsole();
  char buffer[64];
  const ssize_t n = read(viewer, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "shown\r\n");
  close(viewer);
}

TEST_F(ConsoleStreams, PlainBytesWaitForAFlush) {
  // Giving a descriptor connects the console directly, without the holding back that the tests
  // above go through.
  console::ResetConsoleForTest(out.write_fd);
  console::Write("abc");
  EXPECT_EQ(out.Drain(), "");
  console::Flush();
  EXPECT_EQ(out.Drain(), "abc");
  console::Write(std::string(5000, 'x'));  // a full buffer goes out by itself
  EXPECT_EQ(out.Drain().size(), 5000u);
}

// An error is reported once, by the first call that can return it. Flush reports the failure of
// "abc", so "d" is merely buffered and gives 0. The 5000 bytes overflow the buffer and fail at
// once. FlushBeforeWait returns nothing to its caller, so its failure over "e" is kept for the
// write of "f", after which "g" gives 0 again.
TEST_F(ConsoleStreams, AFailedWriteGivesTheDosError) {
  console::ResetConsoleForTest(out.write_fd);
  out.CloseRead();
  EXPECT_EQ(console::Write("abc"), 0);  // buffered
  const int error = console::Flush();
  EXPECT_EQ(error, dos::FromErrno(EPIPE));
  EXPECT_NE(error, 0);
  EXPECT_EQ(console::Write("d"), 0);
  EXPECT_EQ(console::Write(std::string(5000, 'x')), error);
  console::Write("e");
  console::FlushBeforeWait();  // nobody to tell at a wait: the next write is told
  EXPECT_EQ(console::Write("f"), error);
  EXPECT_EQ(console::Write("g"), 0);
}

}  // namespace
