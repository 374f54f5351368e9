// The local lines of the start of a run, before the caller's screen is
// cleared.
#include <gtest/gtest.h>

#include "tests/e2e/board_test.h"

namespace {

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
  // The opening's grey follows: the run did not stop at the missing driver.
  EXPECT_TRUE(door.Local().starts_with(Banner + "\x07\xFE Fossil driver not detected!\r\n" + Grey))
      << door.Transcript();
}

}  // namespace
