// The door on several nodes: the in-use semaphore MIRABEX.ON in the board's
// directory lets one caller at a time through.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/board_test.h"

namespace {

// What a caller is shown while another node has the door.
std::string InUseScreen(const std::string& user_name) {
  return Grey + ClearScreen + White + "Mirabex is currently being played by " + user_name +
         " on another node.\r\n \r\nPlease Try Again Later...\r\n \r\nHit RETURN to continue :";
}

// John Smith's line in the message file when he is sent back unchecked
// while Jane Doe has the door.
constexpr const char* NotCheckedWhileJaneHasIt =
    "\r\nJohn Smith - Not checked: the door was in use on another node by Jane Doe at HH:MM:SS on MM-DD-YY\r\n";

// Two doors started at once on nodes 1 and 2, each with `environment`.
struct TwoDoors {
  TwoDoors(const Board& board, const std::vector<std::string>& environment = {})
      : first({.directory = board.Dir(), .arguments = {"1"}, .environment = environment}),
        second({.directory = board.Dir(), .arguments = {"2"}, .environment = environment}) {}

  // Waits until one holds the door and waits at its prompt and the other
  // shows the notice; false when they do not come to one of each.
  bool OneHoldsTheDoor() {
    const std::vector<std::string> outcomes = {PromptText, "Hit RETURN to continue :"};
    const int first_outcome = first.CallerWaitsForOneOf(outcomes);
    const int second_outcome = second.CallerWaitsForOneOf(outcomes);
    EXPECT_GE(first_outcome, 0) << first.Transcript();
    EXPECT_GE(second_outcome, 0) << second.Transcript();
    EXPECT_NE(first_outcome, second_outcome) << "first:\n"
                                             << first.Transcript() << "\nsecond:\n"
                                             << second.Transcript();
    if (first_outcome < 0 || second_outcome < 0 || first_outcome == second_outcome) return false;
    holder = first_outcome == 0 ? &first : &second;
    refused = first_outcome == 0 ? &second : &first;
    return true;
  }

  DoorProcess first, second;
  DoorProcess* holder = nullptr;
  DoorProcess* refused = nullptr;
};

class InUseTest : public BoardTest {
 protected:
  // The message file holds `expected`, in any order: the two runs write at
  // the same time.
  void ExpectMessageLinesInAnyOrder(std::vector<std::string> expected) const {
    std::vector<std::string> lines = Lines(MessageFile());
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected) << Printable(board.Read(Board::MessageFile));
  }
};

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
  // The sysop learns that the new user was not checked, and why.
  EXPECT_EQ(Printable(MessageFile()), Printable(NotCheckedWhileJaneHasIt));
  ExpectTheLogLineHas(
      "  exit 0 Normal Exit  not checked: the door was in use on another node by Jane Doe"
      "  findings 0  ");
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
  TwoDoors doors(board);
  ASSERT_TRUE(doors.OneHoldsTheDoor());
  DoorProcess& holder = *doors.holder;
  DoorProcess& refused = *doors.refused;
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
  // The holder's run is on record, and the other one's as not checked; the
  // two runs wrote at the same time, so their lines may come in any order.
  ExpectMessageLinesInAnyOrder({
      "",
      "",
      "Checked New User John Smith at HH:MM:SS on MM-DD-YY",
      "John Smith - Duplicate Phone Number New User#2 & User#5",
      "John Smith - Not checked: the door was in use on another node by John Smith at HH:MM:SS on MM-DD-YY",
  });
}

// MIRABEX_BUSY=check: the new user who finds the door in use is shown the
// same notice and sent back, and checked for the sysop before he is.
TEST_F(InUseTest, WithBusyCheckTheTurnedAwayNewUserIsCheckedForTheSysopOnly) {
  const OtherNode other_node(board, "Jane Doe");  // still runs
  ASSERT_TRUE(other_node.Holds());
  DoorProcess door({.directory = board.Dir(), .environment = {"MIRABEX_BUSY=check"}});
  ASSERT_TRUE(door.CallerWaitsFor("Hit RETURN to continue :")) << door.Transcript();
  // Every line is on record while the caller still reads the notice.
  const std::string checked =
      "\r\nChecked New User John Smith at HH:MM:SS on MM-DD-YY\r\n"
      "John Smith - Checked for the sysop only: the door was in use on another node by Jane Doe\r\n"
      "John Smith - Duplicate Phone Number New User#2 & User#5\r\n";
  EXPECT_EQ(Printable(MessageFile()), Printable(checked));
  door.CallerSends("\r");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();

  // The caller's bytes are the notice's, as without the setting.
  EXPECT_EQ(Printable(door.Caller()), Printable(InUseScreen("Jane Doe") + "\r\n"));
  EXPECT_EQ(board.Read("MIRABEX.ON"), other_node.Text());
  EXPECT_EQ(Printable(MessageFile()), Printable(checked));
  // The sysop's screen shows what was found.
  EXPECT_NE(door.Local().find("You used the same phone number as User#2 Jane Doe"), std::string::npos)
      << door.Transcript();
  ExpectTheLogLineHas(
      "  exit 0 Normal Exit  checked; turned away: the door was in use on another node by Jane Doe"
      "  findings 1  ");
}

TEST_F(InUseTest, WithBusyCheckANewUserMissingFromTheListIsNotCheckedAndStillShownTheNotice) {
  const OtherNode other_node(board, "Jane Doe");  // still runs
  ASSERT_TRUE(other_node.Holds());
  board.WriteDropFile({.first = "GUEST", .last = "CALLER"});
  DoorProcess door({.directory = board.Dir(), .environment = {"MIRABEX_BUSY=check"}});
  ASSERT_TRUE(door.CallerWaitsFor("Hit RETURN to continue :")) << door.Transcript();
  door.CallerSends("\r");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();

  EXPECT_EQ(Printable(door.Caller()), Printable(InUseScreen("Jane Doe") + "\r\n"));
  EXPECT_EQ(Printable(MessageFile()),
            Printable("\r\nChecked New User Guest Caller at HH:MM:SS on MM-DD-YY\r\n"
                      "Guest Caller - Checked for the sysop only: the door was in use on another node by Jane Doe\r\n"
                      "Guest Caller - Not checked: not in the user list .\\user.lst at HH:MM:SS on MM-DD-YY\r\n"));
  ExpectTheLogLineHas(
      "  exit 0 Normal Exit  not checked: not in the user list .\\user.lst; turned away: the door "
      "was in use on another node by Jane Doe  findings 0  ");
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
  // The new user's line was written before the notice waited for him.
  EXPECT_EQ(Printable(MessageFile()), Printable(NotCheckedWhileJaneHasIt));
  ExpectTheLogLineHas(
      "  exit 1 Carrier Lost!  not checked: the door was in use on another node by Jane Doe"
      "  findings 0  ");
}

// A message file that cannot be written never keeps the notice from the
// caller: the door log says what was not written.
TEST_F(InUseTest, AMessageFileThatCannotBeWrittenStillShowsTheNotice) {
  const OtherNode other_node(board, "Jane Doe");  // still runs
  ASSERT_TRUE(other_node.Holds());
  board.WriteConfig({".", ".", "NOWHERE", "1"});
  DoorProcess door({.directory = board.Dir()});
  ASSERT_TRUE(door.CallerWaitsFor("Hit RETURN to continue :")) << door.Transcript();
  door.CallerSends("\r");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(Printable(door.Caller()), Printable(InUseScreen("Jane Doe") + "\r\n"));
  ExpectTheLogLineHas(
      "  exit 0 Normal Exit  not checked: the door was in use on another node by Jane Doe; "
      "NOWHERE\\user1.msg not written (path not found)  findings 0  ");
  EXPECT_FALSE(board.Exists("PROG_ERR.LOG"));
}

// With MIRABEX_BUSY=check two new users at once are both checked, each run
// appending its own lines.
TEST_F(InUseTest, WithBusyCheckTwoDoorsStartedAtOnceBothCheck) {
  TwoDoors doors(board, {"MIRABEX_BUSY=check"});
  ASSERT_TRUE(doors.OneHoldsTheDoor());
  DoorProcess& holder = *doors.holder;
  DoorProcess& refused = *doors.refused;
  refused.CallerSends("\r");
  EXPECT_EQ(refused.WaitForEnd(), 0) << refused.Transcript();
  holder.CallerSends(" ");
  EXPECT_EQ(holder.WaitForEnd(), 0) << holder.Transcript();

  ExpectMessageLinesInAnyOrder({
      "",
      "",
      "Checked New User John Smith at HH:MM:SS on MM-DD-YY",
      "Checked New User John Smith at HH:MM:SS on MM-DD-YY",
      "John Smith - Checked for the sysop only: the door was in use on another node by John Smith",
      "John Smith - Duplicate Phone Number New User#2 & User#5",
      "John Smith - Duplicate Phone Number New User#2 & User#5",
  });
}

}  // namespace
