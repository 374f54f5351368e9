// Ends of a run that must leave what belongs to another node alone, and the
// local lines of the start of a run.
#include <gtest/gtest.h>

#include "tests/e2e/board_test.h"

namespace {

class InUseEndTest : public BoardTest {};

TEST_F(InUseEndTest, ACallerHangingUpOnTheInUseScreenLeavesTheOtherNodesSemaphore) {
  const OtherNode other_node(board, "Jane Doe");  // still runs
  ASSERT_TRUE(other_node.Holds());
  DoorProcess door({.directory = board.Dir()});
  ASSERT_TRUE(door.CallerWaitsFor("Hit RETURN to continue :")) << door.Transcript();
  door.HangUp();
  DoorEnd end = door.WaitForEnd();

  EXPECT_EQ(end, 1) << door.Transcript();
  EXPECT_TRUE(door.Local().ends_with(ExitReason("\xFE Carrier Lost!"))) << door.Transcript();
  // The other node still runs the door: its semaphore stays as it wrote it.
  EXPECT_EQ(board.Read("MIRABEX.ON"), other_node.Text());
  // The new user's line was written before the notice waited for him.
  EXPECT_EQ(Printable(MessageFile()),
            Printable("\r\nJohn Smith - Not checked: the door was in use on another node by Jane Doe"
                      " at HH:MM:SS on MM-DD-YY\r\n"));
  const std::vector<std::string> log = Lines(board.Read("MIRABEX.LOG"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("  exit 1 Carrier Lost!  not checked: the door was in use on another node by Jane Doe"
                        "  findings 0  "),
            std::string::npos)
      << log[0];
}

// The local lines of the start, before the caller's screen is cleared.
class StartLinesTest : public ::testing::Test {
 protected:
  Board board;
};

TEST_F(StartLinesTest, UnderDesqviewTheDriverLineIsFollowedByTheDesqviewLine) {
  DoorProcess door({.directory = board.Dir(), .environment = {"QU_DESQVIEW=ON"}});
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_TRUE(door.Local().starts_with(Banner + FossilActive + "\xFE Desqview detected.\r\n" + Opening))
      << door.Transcript();
}

TEST_F(StartLinesTest, WithoutADriverTheSysopHearsTheBellAndTheRunGoesOn) {
  DoorProcess door({.directory = board.Dir(), .environment = {"QU_COM1=none"}});
  DoorEnd end = door.WaitForEnd();
  EXPECT_TRUE(end.exited) << door.Transcript();
  // The colour of step 8 follows: the run did not stop at the missing driver.
  EXPECT_TRUE(door.Local().starts_with(Banner + "\x07\xFE Fossil driver not detected!\r\n" + Grey))
      << door.Transcript();
}

}  // namespace
