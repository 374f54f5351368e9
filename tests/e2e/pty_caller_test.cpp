// The door as a Linux board such as Envy starts it: the caller on a raw pty
// as standard input and output (telnet already handled by the board), the
// board's own drop file with its lower-case name, no settings at all, and
// SIGHUP when the caller hangs up.
#include <signal.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/board.h"
#include "tests/e2e/door_process.h"
#include "tests/e2e/pty_door.h"

namespace {

class PtyCaller : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream fixture(std::string(MIRABEX_SOURCE_DIR) + "/tests/kit/session/data/envy/dorinfo1.def",
                          std::ios::binary);
    const std::string dorinfo(std::istreambuf_iterator<char>(fixture), {});
    ASSERT_FALSE(dorinfo.empty());
    std::filesystem::remove(board_.PathOf("DORINFO1.DEF"));
    board_.Write("dorinfo1.def", dorinfo);
    board_.WriteUserList({{1, "Alice Tester", "Alice Tester", "1 Loopback Way", "555-0101"},
                          {2, "Bob Other", "Bob Other", "9 Far Road", "555-0101"}});
  }
  // Starts the door on a new pty, as its controlling terminal and its
  // standard input and output; standard error to /dev/null.
  PtyDoor& Start() {
    return door_.emplace(PtyLaunch{.program = MIRABEX_BINARY,
                                   .arguments = {"1"},
                                   .directory = board_.Dir(),
                                   .environment = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"},
                                   .standard_error = StandardError::Null});
  }

  Board board_;
  std::optional<PtyDoor> door_;
};

TEST_F(PtyCaller, TheWholeRunReachesTheCallerAndNothingOfTheSysopsScreen) {
  PtyDoor& door = Start();
  ASSERT_TRUE(door.CallerWaitsFor("Press any key to return to PEERS TEST BBS")) << Printable(door.Received());
  // The line is raw: no echo, no line editing, the key goes through alone.
  termios t{};
  ASSERT_EQ(::tcgetattr(door.Master(), &t), 0);
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
  door.CallerSends("x");
  EXPECT_EQ(door.WaitForEnd(), 0) << Printable(door.Received());

  EXPECT_NE(door.Received().find("You used the same phone number as User#2 Bob Other"), std::string::npos);
  EXPECT_NE(door.Received().find("Informing Sysop"), std::string::npos);
  EXPECT_NE(door.Received().find("Now back to PEERS TEST BBS"), std::string::npos);
  // The sysop's local screen never reaches the caller's terminal.
  EXPECT_EQ(door.Received().find("Compiled Using Quillo"), std::string::npos);
  EXPECT_EQ(door.Received().find("Fossil Driver Active"), std::string::npos);
  EXPECT_EQ(door.Received().find("Normal Exit"), std::string::npos);
  EXPECT_FALSE(board_.Exists("MIRABEX.ON"));
  EXPECT_EQ(MaskStamps(board_.Read(std::string(Board::MessageFile))),
            MaskStamps("\r\nChecked New User Alice Tester at 00:00:00 on 01-01-00\r\n"
                       "Alice Tester - Duplicate Phone Number New User#2 & User#1\r\n"));
}

TEST_F(PtyCaller, SighupAtThePromptIsTheCarrierLost) {
  PtyDoor& door = Start();
  ASSERT_TRUE(door.CallerWaitsFor("Press any key to return to")) << Printable(door.Received());
  ASSERT_TRUE(board_.Exists("MIRABEX.ON"));
  door.Signal(SIGHUP);
  EXPECT_EQ(door.WaitForEnd(), 1);
  EXPECT_FALSE(board_.Exists("MIRABEX.ON"));
}

}  // namespace
