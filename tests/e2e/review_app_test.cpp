// Ends of a run that must leave what belongs to another node alone, and the
// local lines of the start of a run.
#include <gtest/gtest.h>

#include "tests/e2e/board.h"
#include "tests/e2e/caller_texts.h"
#include "tests/e2e/door_process.h"
#include "tests/support/live_holder.h"

namespace {

class InUseEndTest : public ::testing::Test {
 protected:
  Board board;
};

TEST_F(InUseEndTest, ACallerHangingUpOnTheInUseScreenLeavesTheOtherNodesSemaphore) {
  const std::string other_node = Board::InUseText("Jane Doe");
  board.Write("MIRABEX.ON", other_node);
  const LiveHolder other_door(board.PathOf("MIRABEX.ON"));  // still runs
  ASSERT_TRUE(other_door.Holds());
  DoorProcess door({.directory = board.Dir()});
  ASSERT_TRUE(door.CallerWaitsFor("Hit RETURN to continue :")) << door.Transcript();
  door.HangUp();
  DoorEnd end = door.WaitForEnd();

  EXPECT_EQ(end, 1) << door.Transcript();
  EXPECT_TRUE(door.Local().ends_with(ExitReason("\xFE Carrier Lost!"))) << door.Transcript();
  // The other node still runs the door: its semaphore stays as it wrote it.
  EXPECT_EQ(board.Read("MIRABEX.ON"), other_node);
  EXPECT_FALSE(board.Exists(Board::MessageFile));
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
