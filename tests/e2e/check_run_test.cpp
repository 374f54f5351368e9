// The whole door run for a caller on the line, from the drop file to the
// exit code: what the caller receives, what the sysop's screen shows, what
// the sysop message file gains.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/board_test.h"

namespace {

// Starts the door as a child process on the fixture's board, plays the caller, and compares the
// screens and board files with expected text. A test changes the user list or drop file before it
// constructs its DoorProcess, because the run starts there. Expected screens are joined from
// shared pieces that include the colour sequences, so a wrong colour fails like a wrong word. A
// run that reaches the closing prompt ends only after a key; the caller missing from the list gets
// no prompt.
class CheckRunTest : public BoardTest {};

// Spells out the steps of RunToTheEnd, because the semaphore has to be read between the prompt and
// the key.
TEST_F(CheckRunTest, RoadOfOneRunWithADuplicatePhoneNumber) {
  DoorProcess door({.directory = board.Dir()});
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  // The door holds the in-use semaphore, with the caller's name in it, while
  // it waits at the prompt.
  EXPECT_EQ(board.Read("MIRABEX.ON"), Board::InUseText("John Smith"));
  door.CallerSends("x");
  DoorEnd end = door.WaitForEnd();

  EXPECT_EQ(end, 0) << door.Transcript();
  // The clear screen put the sysop's cursor on row 1; seven lines later the
  // prompt is centred on row 8, and "Now back to" on row 9.
  const std::string caller = Opening + Finding(Yellow, "You used the same phone number as User#2 Jane Doe") +
                             NameTestHeading + "All done\r\n" + PromptOnRow("8") + ClosingOnRow("9");
  EXPECT_EQ(Printable(door.Caller()), Printable(caller));
  // The sysop saw all of it, between the banner and the exit reason.
  EXPECT_EQ(Printable(door.Local()), Printable(Banner + FossilActive + caller + ExitReason("\xFE Normal Exit")));
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
  // The caller is told of User#2 alone; the sysop's line adds the caller's own number, 5.
  EXPECT_EQ(Printable(MessageFile()), Printable("\r\nChecked New User John Smith at HH:MM:SS on MM-DD-YY\r\n"
                                                "John Smith - Duplicate Phone Number New User#2 & User#5\r\n"));
  EXPECT_FALSE(board.Exists("PROG_ERR.LOG"));
  // Standard error, a channel of its own here, carries the door log's one
  // line for the end and nothing else.
  ExpectTheLogLineHas("  node 1  caller John Smith  exit 0 Normal Exit  checked  findings 1  ");
  EXPECT_EQ(door.Errors(), TheLogLine() + "\n");
}

TEST_F(CheckRunTest, OneRecordWithTheSameRealNamePhoneAndAddressGivesThreeFindings) {
  // User 3 is the caller. User 2 differs from him only in login and letter case ("14 mill road"),
  // so all three comparisons must ignore case; user 1 shares nothing and must stay out of the
  // findings.
  board.WriteUserList({
      {1, "Sam Keller", "Samuel Keller", "1 Board Lane", "555-0100"},
      {2, "Johnny", "JOHN SMITH", "14 mill road", "555-0199"},
      {3, "John Smith", "John Smith", "14 Mill Road", "555-0199"},
  });
  DoorProcess door({.directory = board.Dir()});
  DoorEnd end = RunToTheEnd(door);

  EXPECT_EQ(end, 0) << door.Transcript();
  // Rows are masked because they move with the findings: each takes three lines, so three of them
  // make 13 lines and put the prompt on row 14 instead of 8.
  EXPECT_EQ(Printable(MaskRows(door.Caller())),
            Printable(Opening + Finding(LightRed, "You are already on here as User#2 Johnny") +
                      Finding(Yellow, "You used the same phone number as User#2 Johnny") +
                      Finding(White, "You used the same address as User#2 Johnny") + NameTestHeading + "All done\r\n" +
                      Prompt + Closing));
  EXPECT_EQ(Printable(MessageFile()), Printable("\r\nChecked New User John Smith at HH:MM:SS on MM-DD-YY\r\n"
                                                "John Smith - Duplicate REAL Name New User#2 & User#3\r\n"
                                                "John Smith - Duplicate Phone Number New User#2 & User#3\r\n"
                                                "John Smith - Duplicate Address New User#2 & User#3\r\n"));
}

struct IllegalNameCase {
  const char* first;
  const char* last;
  const char* listed_name;   // as the user list holds it
  const char* message_name;  // as the sysop line shows it
  // Illegal characters in the name; the space between first and last name is not counted.
  int findings;
};

class IllegalNameTest : public CheckRunTest, public ::testing::WithParamInterface<IllegalNameCase> {};

TEST_P(IllegalNameTest, EveryIllegalCharacterIsOneFinding) {
  const IllegalNameCase& c = GetParam();
  std::vector<ListedUser> users = StandardUsers();
  // The caller takes over the last record under the case's name. Its real name, address and phone
  // match no other user, so no duplicate finding mixes with the illegal characters.
  users.back() = {5, c.listed_name, "Somebody Else", "5 New Street", "555-0555"};
  board.WriteUserList(users);
  board.WriteDropFile({.first = c.first, .last = c.last});
  DoorProcess door({.directory = board.Dir()});
  DoorEnd end = RunToTheEnd(door);

  EXPECT_EQ(end, 0) << door.Transcript();
  std::string findings;
  std::string lines = std::string("\r\nChecked New User ") + c.message_name + " at HH:MM:SS on MM-DD-YY\r\n";
  // "J.R." has two dots, so the caller's block and the sysop's line are both expected twice, under
  // a single heading.
  for (int i = 0; i < c.findings; ++i) {
    findings += IllegalCharacter;
    lines += std::string(c.message_name) + " - Illegal Charactors in Username.\r\n";
  }
  // With no duplicate finding before it, the heading brings its own LightMagenta; after a finding
  // that colour is already set by the "Informing" line.
  EXPECT_EQ(Printable(MaskRows(door.Caller())),
            Printable(Opening + LightMagenta + NameTestHeading + findings + "All done\r\n" + Prompt + Closing));
  EXPECT_EQ(Printable(MessageFile()), Printable(lines));
}

// Casing restarts after a hyphen ("Jo-Ann") but not after a dot ("J.r."), and the code page 437
// byte 89h stays as it is and counts as one character.
INSTANTIATE_TEST_SUITE_P(Names, IllegalNameTest,
                         ::testing::Values(IllegalNameCase{"JO-ANN", "SMITH", "Jo-Ann Smith", "Jo-Ann Smith", 1},
                                           IllegalNameCase{"J.R.", "SMITH", "J.R. Smith", "J.r. Smith", 2},
                                           IllegalNameCase{"ZO\x89", "MARTIN", "Zo\x89 Martin", "Zo\x89 Martin", 1}));

TEST_F(CheckRunTest, ACallerNotInTheListIsToldSoAndSentBack) {
  board.WriteDropFile({.first = "GUEST", .last = "CALLER"});
  DoorProcess door({.directory = board.Dir()});
  // No key is sent: this run ends by itself, and RunToTheEnd would fail waiting for the prompt.
  DoorEnd end = door.WaitForEnd();

  EXPECT_EQ(end, 0) << door.Transcript();
  EXPECT_EQ(Printable(door.Caller()), Printable(Opening + LightRed + "Um.. you're not in the userfile\r\n"));
  EXPECT_TRUE(door.Local().ends_with(ExitReason("\xFE Normal Exit"))) << door.Transcript();
  EXPECT_EQ(Printable(MessageFile()),
            Printable("\r\nChecked New User Guest Caller at HH:MM:SS on MM-DD-YY\r\n"
                      "Guest Caller - Not checked: not in the user list .\\user.lst at HH:MM:SS on MM-DD-YY\r\n"));
  // The early way out has to release the semaphore too.
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
  ExpectTheLogLineHas("  exit 0 Normal Exit  not checked: not in the user list .\\user.lst  findings 0  ");
}

TEST_F(CheckRunTest, AMissingUserListSkipsTheChecksAndTheSysopIsTold) {
  std::filesystem::remove(board.PathOf("user.lst"));
  DoorProcess door({.directory = board.Dir()});
  DoorEnd end = RunToTheEnd(door);

  EXPECT_EQ(end, 0) << door.Transcript();
  const std::string& caller = door.Caller();
  std::size_t heading = caller.find(NameTestHeading);
  std::size_t done = caller.find("Done checking your info.. thanks for waiting and welcome to\r\n" + Yellow +
                                 std::string(BoardName) + "\r\n");
  EXPECT_NE(heading, std::string::npos) << door.Transcript();
  EXPECT_NE(done, std::string::npos) << door.Transcript();
  // A text not found gives npos, the largest value, so this order alone would pass with the
  // closing text missing; the two checks above rule that out.
  EXPECT_LT(heading, done);
  EXPECT_EQ(caller.find("All done"), std::string::npos);
  EXPECT_EQ(caller.find("User#"), std::string::npos);
  EXPECT_TRUE(MaskRows(caller).ends_with(Prompt + Closing)) << door.Transcript();

  std::vector<std::string> lines = Lines(MessageFile());
  // Stops the test here on another count, since the lines below are read by index. Both entries
  // begin with an empty line, which makes four.
  ASSERT_EQ(lines.size(), 4u) << Printable(MessageFile());
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Checked New User John Smith at HH:MM:SS on MM-DD-YY");
  EXPECT_EQ(lines[2], "");
  EXPECT_TRUE(lines[3].starts_with("User list ")) << lines[3];
}

}  // namespace
