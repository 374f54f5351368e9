// The console on a terminal (a pseudo-terminal here): drawn cell by cell,
// never passing written bytes through, and put back as it was at the end.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>

#include "../../support/fake_clock.h"
#include "platform/console/console.h"
#include "platform/console/hold_back.h"
#include "platform/console/output_target.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/video/video.h"
#include "pty.h"
#include "tests/support/fresh_platform.h"

namespace {

class TerminalConsole : public testing::Test {
 protected:
  void SetUp() override {
    if (!pty.Ok()) GTEST_SKIP() << "no pseudo-terminal on this machine";
    clock.Install();
    FreshPlatform();
    unsetenv("QU_SCREEN");
    // Both of these take precedence over LANG, so they are removed before it selects UTF-8.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("QU_CONSOLE", pty.slave_path.c_str(), 1);
    // Taken before the console opens, as the reference for every check that the terminal was put
    // back.
    before = pty.Settings();
  }
  void TearDown() override {
    console::ResetConsoleForTest();
    console::SetStandardStreamsForTest(1, 0);
    unsetenv("QU_CONSOLE");
  }

  Pty pty;
  FakeClock clock{2024, 5, 1, 10, 0, 0};
  termios before{};
};

// Written bytes update the screen buffer, and the terminal gets sequences generated from its
// cells. The title, the ESC P string and the mouse mode therefore disappear, while 0x01 and 0x0E
// come out as UTF-8 glyphs.
TEST_F(TerminalConsole, DrawsCellsAndNeverPassesWrittenBytes) {
  console::OpenConsole();
  ASSERT_TRUE(console::IsDrawnTerminal());
  EXPECT_EQ(console::KeyboardDescriptor() >= 0, true);
  const termios raw = pty.Settings();
  // With these flags off, keys arrive one at a time, without echo, and Ctrl-C is a byte instead of
  // a signal.
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);

  console::Write("\x1b]0;evil title\x07\x1b[31mHi\x01\x1bP+q\x1b\\\x1b[?1000h\x0e!");
  console::Flush();
  // The screen is drawn once blank when the console opens; wait for the text.
  ASSERT_TRUE(pty.ReadUntil("\u266B!"));
  ASSERT_TRUE(pty.ReadUntil("\x1b[?25h"));
  const std::string& out = pty.received;
  // Position 0 means that the switch to the alternate screen precedes everything drawn, so the
  // user's own screen is untouched.
  EXPECT_EQ(out.find("\x1b[?1049h"), 0u);
  EXPECT_NE(out.find("\x1b[0;31;40mHi\u263A\u266B!"), std::string::npos);
  EXPECT_EQ(out.find("evil"), std::string::npos);
  EXPECT_EQ(out.find("\x1b]"), std::string::npos);
  EXPECT_EQ(out.find("\x1bP"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[?1000h"), std::string::npos);
  EXPECT_EQ(out.find('\x0e'), std::string::npos);
  EXPECT_EQ(out.find('\x07'), std::string::npos);  // a bell inside a swallowed string is no bell

  // Emptied so that the search below can match only a bell sent from now on.
  pty.received.clear();
  console::Write("\x07");
  console::Flush();
  ASSERT_TRUE(pty.ReadUntil("\x07"));  // a bell written on its own beeps

  console::FinishConsole();
  ASSERT_TRUE(pty.ReadUntil("\x1b[?1049l"));
  EXPECT_TRUE(SameSettings(pty.Settings(), before));
  EXPECT_FALSE(console::IsDrawnTerminal());
}

TEST_F(TerminalConsole, OnlyChangedCellsAreSentAgain) {
  console::OpenConsole();
  console::Write("\x1b[5;5HSome text");
  console::Flush();
  // Nine characters from column 5 leave the cursor at column 14. Waiting for this exact ending
  // keeps the rest of the first drawing out of the comparison below.
  ASSERT_TRUE(pty.ReadUntil("\x1b[5;14H\x1b[?25h"));
  pty.received.clear();
  console::Write("\x1b[5;10HT");
  console::Flush();
  ASSERT_TRUE(pty.ReadUntil("\x1b[?25h"));
  // One changed cell costs hiding the cursor, a move, the character, placing the cursor and
  // showing it. No colour is sent, as it has not changed.
  EXPECT_EQ(pty.received, "\x1b[?25l\x1b[5;10HT\x1b[5;11H\x1b[?25h");
  console::FinishConsole();
}

TEST_F(TerminalConsole, WithoutUtf8OnlyAsciiIsDrawn) {
  setenv("LANG", "en_US.UTF-8", 1);
  setenv("LC_ALL", "C", 1);  // LC_ALL wins over LANG
  console::OpenConsole();
  console::Write("\xC9\xCD\x01ok");
  console::Flush();
  ASSERT_TRUE(pty.ReadUntil("ok"));
  EXPECT_NE(pty.received.find("???ok"), std::string::npos);
  console::FinishConsole();
}

// Standard output is a terminal here, but it cannot be drawn on until it is known not to be the
// caller's line. The early text then appears as part of the first drawing.
TEST_F(TerminalConsole, StandardOutputIsDrawnOnceTheLineIsKnown) {
  unsetenv("QU_CONSOLE");
  console::SetStandardStreamsForTest(pty.slave, pty.slave);
  console::OpenConsole();
  console::Write("early text");
  EXPECT_FALSE(console::IsDrawnTerminal());
  EXPECT_EQ(console::KeyboardDescriptor(), -1);
  console::LineKnown(false);
  EXPECT_TRUE(console::IsDrawnTerminal());
  EXPECT_EQ(console::KeyboardDescriptor(), pty.slave);
  ASSERT_TRUE(pty.ReadUntil("early text"));
  EXPECT_EQ(pty.received.find("\x1b[?1049h"), 0u);  // nothing went out before the view
  console::FinishConsole();
  ASSERT_TRUE(pty.ReadUntil("\x1b[?1049l"));
  EXPECT_TRUE(SameSettings(pty.Settings(), before));
}

// The program does not call FinishConsole itself, so restoring the terminal is left to the end of
// the process.
TEST_F(TerminalConsole, TheEndOfTheProcessPutsTheTerminalBack) {
  proc::RunProgram([] {
    console::OpenConsole();
    console::Write("running");
    proc::EndProcess(3);
  });
  ASSERT_TRUE(pty.ReadUntil("\x1b[?1049l"));
  EXPECT_NE(pty.received.find("running"), std::string::npos);
  EXPECT_TRUE(SameSettings(pty.Settings(), before));
  EXPECT_EQ(proc::ExitCode(), 3);
}

class FatalSignal : public TerminalConsole, public testing::WithParamInterface<int> {};

TEST_P(FatalSignal, PutsTheTerminalBackAndStillEndsTheProcess) {
  const int signal_number = GetParam();
  // Buffered output would be copied into the child by fork and could then be printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The crash is deliberate, so no core file should be left behind.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const int quiet = open("/dev/null", O_WRONLY);  // a sanitizer's report of the signal
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    console::OpenConsole();
    console::Write("doomed");
    console::Flush();
    raise(signal_number);
    _exit(0);  // not reached when the signal ends the process
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Death by the signal and a non-zero exit, as a sanitizer's handler may give, are both accepted.
  // Only status 0, from the _exit above, means that the signal was swallowed.
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The parent still holds the slave end open, so the child's last output can be read after its
  // death.
  ASSERT_TRUE(pty.ReadUntil("\x1b[?1049l"));
  EXPECT_NE(pty.received.find("doomed"), std::string::npos);
  EXPECT_TRUE(SameSettings(pty.Settings(), before));
}

TEST_F(TerminalConsole, AnExitWithoutTheNormalEndPutsTheTerminalBack) {
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    console::OpenConsole();
    console::Write("leaving");
    console::Flush();
    // std::exit runs exit handlers and static destructors but does not unwind the stack, so the
    // fixture's TearDown does not run in the child and cannot be what restores the terminal.
    std::exit(7);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
  ASSERT_TRUE(pty.ReadUntil("\x1b[?1049l"));
  EXPECT_TRUE(SameSettings(pty.Settings(), before));
}

// These signals reach the process through a crash or abort. The abbreviation, such as SEGV,
// contains only characters that a test name allows.
INSTANTIATE_TEST_SUITE_P(Signals, FatalSignal, testing::Values(SIGSEGV, SIGABRT, SIGBUS, SIGFPE),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
