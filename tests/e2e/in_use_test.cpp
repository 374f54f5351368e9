// The door on several nodes: the in-use semaphore MIRABEX.ON in the board's
// directory lets one caller at a time through.
#include <gtest/gtest.h>

#include "tests/e2e/board_test.h"

namespace {

// What a caller is shown while another node has the door.
std::string InUseScreen(const std::string& user_name) {
  return Grey + ClearScreen + White + " is currently being played by " + user_name +
         " on another node.\r\n \r\nPlease Try Again Later...\r\n \r\nHit RETURN to continue :";
}

class InUseTest : public BoardTest {};

TEST_F(InUseTest, ARemoteCallerIsShownTheSemaphoreAndSentBackAfterReturn) {
  const OtherNode other_node(board, "Jane Doe");  // still runs
  ASSERT_TRUE(other_node.Holds());
  DoorProcess door({.directory = board.Dir()});
  ASSERT_TRUE(door.CallerWaitsFor("Hit RETURN to continue :")) << door.Transcript();
  // Only Enter goes on; another key is passed over.
  door.CallerSends("x\r");
  DoorEnd end = door.WaitForEnd();

  EXPECT_EQ(end, 0) << door.Transcript();
  EXPECT_EQ(Printable(door.Caller()), Printable(InUseScreen("Jane Doe") + "\r\n"));
  EXPECT_TRUE(door.Local().ends_with(ExitReason("\xFE Normal Exit"))) << door.Transcript();
  EXPECT_EQ(board.Read("MIRABEX.ON"), other_node.Text());
  EXPECT_FALSE(board.Exists(Board::MessageFile));
}

TEST_F(InUseTest, ALocalRunGoesOnAndLeavesTheOtherNodesSemaphore) {
  const OtherNode other_node(board, "Jane Doe");  // still runs
  ASSERT_TRUE(other_node.Holds());
  board.WriteDropFile({.port = "COM0"});
  DoorProcess door({.directory = board.Dir(), .keyboard = true});
  ASSERT_TRUE(door.LocalWaitsFor("Hit RETURN to continue :")) << door.Transcript();
  door.SysopTypes("\r");
  ASSERT_TRUE(door.LocalWaitsFor(PromptText)) << door.Transcript();
  door.SysopTypes(" ");
  DoorEnd end = door.WaitForEnd();

  EXPECT_EQ(end, 0) << door.Transcript();
  EXPECT_EQ(door.Caller(), "");
  const std::string local = MaskRows(door.Local());
  EXPECT_NE(local.find(InUseScreen("Jane Doe") + "\r\n" + LightMagenta + "Checking for duplicate information"),
            std::string::npos)
      << door.Transcript();
  EXPECT_TRUE(local.ends_with(Prompt + Closing + ExitReason("\xFE Normal Exit"))) << door.Transcript();
  EXPECT_EQ(board.Read("MIRABEX.ON"), other_node.Text());
  EXPECT_EQ(Printable(MessageFile()), Printable("\r\nChecked New User John Smith at HH:MM:SS on MM-DD-YY\r\n"
                                                "John Smith - Duplicate Phone Number New User#2 & User#5\r\n"));
}

TEST_F(InUseTest, OfTwoDoorsStartedAtOnceOnTwoNodesExactlyOneHoldsTheDoor) {
  DoorProcess first({.directory = board.Dir(), .arguments = {"1"}});
  DoorProcess second({.directory = board.Dir(), .arguments = {"2"}});
  const std::vector<std::string> outcomes = {PromptText, "Hit RETURN to continue :"};
  int first_outcome = first.CallerWaitsForOneOf(outcomes);
  int second_outcome = second.CallerWaitsForOneOf(outcomes);
  ASSERT_GE(first_outcome, 0) << first.Transcript();
  ASSERT_GE(second_outcome, 0) << second.Transcript();
  ASSERT_NE(first_outcome, second_outcome) << "first:\n" << first.Transcript() << "\nsecond:\n" << second.Transcript();

  DoorProcess& holder = first_outcome == 0 ? first : second;
  DoorProcess& refused = first_outcome == 0 ? second : first;
  EXPECT_EQ(Printable(refused.Caller()), Printable(InUseScreen("John Smith")));
  refused.CallerSends("\r");
  EXPECT_EQ(refused.WaitForEnd(), 0) << refused.Transcript();
  // The holder's semaphore is still in place while it waits at its prompt.
  EXPECT_EQ(board.Read("MIRABEX.ON"), Board::InUseText("John Smith"));

  holder.CallerSends(" ");
  EXPECT_EQ(holder.WaitForEnd(), 0) << holder.Transcript();
  EXPECT_EQ(Printable(MaskRows(holder.Caller())),
            Printable(Opening + Finding(Yellow, "You used the same phone number as User#2 Jane Doe") + NameTestHeading +
                      "All done\r\n" + Prompt + Closing));
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
  // Only the holder's run is on record.
  EXPECT_EQ(Printable(MessageFile()), Printable("\r\nChecked New User John Smith at HH:MM:SS on MM-DD-YY\r\n"
                                                "John Smith - Duplicate Phone Number New User#2 & User#5\r\n"));
}

TEST_F(InUseTest, ACallerHangingUpOnTheInUseScreenLeavesTheOtherNodesSemaphore) {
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
  EXPECT_FALSE(board.Exists(Board::MessageFile));
}

}  // namespace
