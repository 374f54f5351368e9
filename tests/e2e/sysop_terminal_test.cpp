// The door on a sysop's terminal (a pty as the local console and keyboard)
// while a caller is on the line: the status line comes up at F1 and is in
// the final screen, and the last screen with the exit reason stays on the
// terminal after the end.
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/console/screen_dump.h"
#include "tests/e2e/board.h"
#include "tests/e2e/caller_texts.h"
#include "tests/e2e/door_process.h"
#include "tests/e2e/terminal_reader.h"
#include "tests/platform/console/pty.h"

namespace {

constexpr const char* F1 = "\x1BOP";
constexpr const char* LeaveAlternateScreen = "\x1b[?1049l";

class SysopTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pty.Ok()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  }

  DoorOptions Options() const {
    return {.directory = board.Dir(),
            .environment = {"QU_CONSOLE=" + pty.slave_path, "QU_SCREEN=" + board.PathOf("screen.txt"), "LANG=C.UTF-8"}};
  }

  void StartReading() { terminal.emplace(pty.master); }
  void TearDown() override { terminal.reset(); }
  std::string Received() { return terminal->Received(); }
  bool TerminalShows(const std::string& text) { return terminal->Shows(text, DoorProcess::WaitMs); }
  // The end, and what the terminal still got.
  DoorEnd End(DoorProcess& door) {
    const DoorEnd end = door.WaitForEnd();
    terminal->Stop();  // all it wrote is in the terminal by now
    return end;
  }

  Pty pty;
  Board board;
  std::optional<TerminalReader> terminal;
};

TEST_F(SysopTerminal, F1BringsTheStatusLineIntoTheScreen) {
  DoorProcess door(Options());
  StartReading();
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  const std::size_t before = door.Caller().size();
  // Typed on the terminal; the door reads it (no wait on the test's own end
  // of the pty, which the door may have emptied first).
  ASSERT_EQ(::write(pty.master, F1, 3), 3);
  ASSERT_TRUE(TerminalShows("[Line 01]")) << Printable(Received());
  door.CallerSends(" ");
  const DoorEnd end = End(door);
  EXPECT_EQ(end, 0) << door.Transcript();
  EXPECT_EQ(door.Caller().find("[Line", before), std::string::npos);  // the caller never sees it

  console::ScreenDump dump;
  ASSERT_TRUE(console::ParseScreenDump(board.Read("screen.txt"), dump));
  EXPECT_EQ(dump.Text(24), " John Smith of Springfield at 38400 Bps " + std::string(29, ' ') + "[Line 01]");
  EXPECT_TRUE(dump.Text(25).starts_with(" Security: 10     Time : ")) << dump.Text(25);
  for (int column = 1; column <= 80; ++column) {
    ASSERT_EQ(dump.Attribute(column, 24), 0x70) << column;
    ASSERT_EQ(dump.Attribute(column, 25), 0x70) << column;
  }
  // The output after the key stayed above the line.
  int reason_row = 0;
  for (int row = 1; row <= 23; ++row) {
    if (dump.Text(row).find("\xFE Normal Exit") != std::string::npos) reason_row = row;
  }
  EXPECT_GT(reason_row, 0);
}

TEST_F(SysopTerminal, TheExitReasonStaysOnTheTerminalAfterTheEnd) {
  DoorProcess door(Options());
  StartReading();
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  door.CallerSends(" ");
  const DoorEnd end = End(door);
  EXPECT_EQ(end, 0) << door.Transcript();

  // After the terminal has left the alternate screen, the last screen is
  // written on its normal screen as lines, the exit reason last, and the
  // cursor below it.
  const std::string received = Received();
  const std::size_t left = received.rfind(LeaveAlternateScreen);
  ASSERT_NE(left, std::string::npos);
  const std::string after = received.substr(left);
  EXPECT_NE(after.find("Now back to"), std::string::npos) << Printable(after);
  const std::size_t reason = after.find("\u25A0 Normal Exit");
  ASSERT_NE(reason, std::string::npos) << Printable(after);
  EXPECT_TRUE(after.ends_with("\r\n")) << Printable(after);
  EXPECT_EQ(after.find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(after.find("\x1b[2J"), std::string::npos);  // nothing wipes it afterwards
}

}  // namespace
