// The door on a WWIV board: its data/user.lst read live, named by
// MIRABEX_USERS=wwiv: or found in the directory of mirabex.cfg; the user-list
// tool over the base the board wrote.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/user_base/board_bases.h"
#include "tests/e2e/board_test.h"
#include "tests/e2e/user_list_tool.h"
#include "tests/support/joined_lines.h"

namespace {

using fixture::WwivUser;

const std::string WwivFixture = std::string(MIRABEX_SOURCE_DIR) + "/tests/app/user_base/data/wwiv/user.lst";

// The board's base when John Smith (user 5) has just registered: user 4,
// deleted, kept his phone number and street, which users 3 and 7 share.
std::vector<WwivUser> WwivBoardUsers() {
  return {
      {"SYSOP SAM", "Sam Sysop", "555-000-1111", "1 Main Street", "sam@example.com", fixture::WwivIpv4(127, 0, 0, 1)},
      {"DECKARD", "Rick Deckard", "555-123-4567", "12 Spinner Way", "rick@example.com", fixture::WwivIpv4(10, 0, 0, 2)},
      {"BLADE RUNNER", "Eduardo Gaff", "555-222-3333", "7 Tyrell Plaza", "", fixture::WwivIpv4(10, 0, 0, 3)},
      {"ZHORA", "John Smith", "555-222-3333", "7 Tyrell Plaza", "", fixture::WwivIpv4(10, 0, 0, 4), true},
      {"JOHN SMITH", "John Smith", "555-222-3333", "7 Tyrell Plaza", "john@example.com"},
      {"PRIS", "Pris Stratton", "555-010-2222", "9 Sebastian Way", "", fixture::WwivIpv4(10, 0, 0, 6)},
      {"LEON", "Leon Kowalski", "555-222-3333", "7 Tyrell Plaza", "", fixture::WwivIpv4(10, 0, 0, 7)},
  };
}

class WwivBoardTest : public BoardTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(board.PathOf("data"));
    board.Write("data/user.lst", fixture::WwivUserLst(WwivBoardUsers()));
  }
};

TEST_F(WwivBoardTest, TheNewUsersPhoneAndStreetAreReportedAgainstBothOthersNeverTheDeletedUser) {
  DoorProcess door({.directory = board.Dir(),
                    .environment = {"MIRABEX_USERS=wwiv:" + board.PathOf("data/user.lst"), "MIRABEX_CHECKS=all"}});
  DoorEnd end = RunToTheEnd(door);

  EXPECT_EQ(end, 0) << door.Transcript();
  EXPECT_EQ(Printable(MaskRows(door.Caller())),
            Printable(Opening + Finding(Yellow, "You used the same phone number as User#3 BLADE RUNNER") +
                      Finding(White, "You used the same address as User#3 BLADE RUNNER") +
                      Finding(Yellow, "You used the same phone number as User#7 LEON") +
                      Finding(White, "You used the same address as User#7 LEON") + NameTestHeading + "All done\r\n" +
                      Prompt + Closing));
  // The board has not yet written the new user's address of the call.
  EXPECT_EQ(Printable(MessageFile()),
            Printable("\r\nChecked New User John Smith at HH:MM:SS on MM-DD-YY\r\n"
                      "John Smith - No user number given: WWIV gives new users the numbers of deleted users, so "
                      "User#5, the newest user of the name, may not be the new user\r\n"
                      "John Smith - IP check skipped: the new user's record in the user base (wwiv) holds no IP "
                      "address\r\n"
                      "John Smith - Duplicate Phone Number New User#3 & User#5\r\n"
                      "John Smith - Duplicate Address New User#3 & User#5\r\n"
                      "John Smith - Duplicate Phone Number New User#7 & User#5\r\n"
                      "John Smith - Duplicate Address New User#7 & User#5\r\n"));
  ExpectTheLogLineHas("exit 0 Normal Exit  checked  findings 4");
}

// mirabex.cfg line 2 naming the board's data directory, as a sysop who
// follows the guide for any board sets it: the user.lst there is WWIV's, and
// read as WWIV's, never as 585-byte records.
TEST_F(WwivBoardTest, TheUserListOfTheConfigurationInWwivsLayoutIsReadAsWwivs) {
  board.WriteConfig({".", board.PathOf("data"), "MSG", "1"});
  DoorProcess door({.directory = board.Dir()});
  DoorEnd end = RunToTheEnd(door);

  EXPECT_EQ(end, 0) << door.Transcript();
  EXPECT_EQ(Printable(MessageFile()), Printable("\r\nChecked New User John Smith at HH:MM:SS on MM-DD-YY\r\n"
                                                "John Smith - No user number given: WWIV gives new users the numbers "
                                                "of deleted users, so User#5, the newest user of the name, may not be "
                                                "the new user\r\n"
                                                "John Smith - Duplicate Phone Number New User#3 & User#5\r\n"
                                                "John Smith - Duplicate Address New User#3 & User#5\r\n"
                                                "John Smith - Duplicate Phone Number New User#7 & User#5\r\n"
                                                "John Smith - Duplicate Address New User#7 & User#5\r\n"));
  const std::vector<std::string> log = Lines(board.Read("MIRABEX.LOG"));
  ASSERT_EQ(log.size(), 2u) << board.Read("MIRABEX.LOG");
  EXPECT_NE(log[0].find("User base wwiv:" + board.PathOf("data/user.lst") + " (a user.lst in WWIV's layout)"),
            std::string::npos)
      << log[0];
  EXPECT_NE(log[1].find("exit 0 Normal Exit  checked  findings 4"), std::string::npos) << log[1];

  // Named as the door's own list, it is WWIV's all the same.
  std::filesystem::remove(board.PathOf("MIRABEX.LOG"));
  DoorProcess named({.directory = board.Dir(), .environment = {"MIRABEX_USERS=userlst:data/user.lst"}});
  EXPECT_EQ(RunToTheEnd(named), 0) << named.Transcript();
  EXPECT_NE(board.Read("MIRABEX.LOG")
                .find("User base wwiv:" + board.PathOf("data/user.lst") + " (a user.lst in WWIV's layout)"),
            std::string::npos)
      << board.Read("MIRABEX.LOG");
  EXPECT_NE(board.Read("MIRABEX.LOG").find("exit 0 Normal Exit  checked  findings 4"), std::string::npos);
}

// WWIV's DOOR.SYS for its new-user program, with the caller's real name
// (line 10) and number (line 26); the minutes (line 19) mended by hand.
std::string WwivDoorSys(const std::string& real_name, int number) {
  const std::string file = TempDir::Read(std::string(MIRABEX_SOURCE_DIR) + "/tests/kit/session/data/wwiv/door.sys");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = std::min(file.find('\n', at), file.size());
    lines.push_back(file.substr(at, end - at));
    at = end + 1;
  }
  lines[9] = real_name;
  lines[18] = "30";
  lines[25] = std::to_string(number);
  return JoinLines(lines, "\n");
}

// Roy Batty registered as user 4, the number of a deleted user; an older
// account of his real name is user 5. DOOR.SYS line 26 names the new user;
// without a number the newest of the name is the older account, and the
// sysop is told that it may be.
TEST_F(WwivBoardTest, ANewUserOnADeletedUsersNumberIsFoundByDoorSysLine26) {
  board.Write("data/user.lst", fixture::WwivUserLst({
                                   {"SYSOP SAM", "Sam Sysop", "555-000-1111", "1 Main Street"},
                                   {"DECKARD", "Rick Deckard", "555-123-4567", "12 Spinner Way"},
                                   {"PRIS", "Pris Stratton", "555-010-2222", "9 Sebastian Way"},
                                   {"ROY", "Roy Batty", "555-010-1111", "1 Tyrell Plaza"},
                                   {"BATTY", "Roy Batty", "555-010-9999", "9 Off-world Way"},
                               }));
  board.Write("door.sys", WwivDoorSys("Roy Batty", 4));
  DoorProcess door(
      {.directory = board.Dir(), .environment = {"MIRABEX_USERS=wwiv:data/user.lst", "QU_DROPFILE=door.sys"}});
  EXPECT_TRUE(door.CallerWaitsFor("Press any key to return to BBS")) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(Printable(MessageFile()), Printable("\r\nChecked New User Roy Batty at HH:MM:SS on MM-DD-YY\r\n"
                                                "Roy Batty - Duplicate REAL Name New User#5 & User#4\r\n"));

  std::filesystem::remove(board.PathOf(Board::MessageFile));
  board.WriteDropFile({.first = "ROY", .last = "BATTY"});
  DoorProcess by_name({.directory = board.Dir(), .environment = {"MIRABEX_USERS=wwiv:data/user.lst"}});
  EXPECT_EQ(RunToTheEnd(by_name), 0) << by_name.Transcript();
  EXPECT_EQ(Printable(MessageFile()), Printable("\r\nChecked New User Roy Batty at HH:MM:SS on MM-DD-YY\r\n"
                                                "Roy Batty - No user number given: WWIV gives new users the numbers "
                                                "of deleted users, so User#5, the newest user of the name, may not be "
                                                "the new user\r\n"
                                                "Roy Batty - Duplicate REAL Name New User#4 & User#5\r\n"));
}

// The drop files WWIV 5.9 wrote for its new-user program say 0 minutes left:
// the door ends at once with "Time Limit Exceeded", unless QU_MINUTES gives
// the caller his time. Then user 2 (DOOR.SYS line 26) is checked on the base
// the board wrote.
TEST_F(WwivBoardTest, QuMinutesOverTheDropFilesZeroMinutesReachesTheClosingPrompt) {
  std::filesystem::copy_file(WwivFixture, board.PathOf("data/user.lst"),
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(board.PathOf("data/user.lst"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  board.Write("door.sys", TempDir::Read(std::string(MIRABEX_SOURCE_DIR) + "/tests/kit/session/data/wwiv/door.sys"));
  const std::vector<std::string> settings = {"MIRABEX_USERS=wwiv:data/user.lst", "QU_DROPFILE=door.sys"};

  DoorProcess timed_out({.directory = board.Dir(), .environment = settings});
  EXPECT_EQ(timed_out.WaitForEnd(), 2) << timed_out.Transcript();
  ExpectTheLogLineHas("exit 2 Time Limit Exceeded  ended before the check");

  std::filesystem::remove(board.PathOf("MIRABEX.LOG"));
  std::vector<std::string> with_minutes = settings;
  with_minutes.push_back("QU_MINUTES=30");
  DoorProcess door({.directory = board.Dir(), .environment = with_minutes});
  EXPECT_TRUE(door.CallerWaitsFor("Press any key to return to BBS")) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(Printable(MessageFile()), Printable("\r\nChecked New User Rick Deckard at HH:MM:SS on MM-DD-YY\r\n"
                                                "Rick Deckard - Duplicate REAL Name New User#3 & User#2\r\n"));
  ExpectTheLogLineHas("exit 0 Normal Exit  checked  findings 1");
}

// MIRABEX_NOTIFY=wwiv:GFILES_DIR: the report in the node's sysop log, after
// the lines the board wrote there during the call.
TEST_F(WwivBoardTest, TheReportIsAppendedToTheNodesSysopLogAfterItsEarlierLines) {
  std::filesystem::create_directory(board.PathOf("gfiles"));
  const std::string earlier = "   21:48:02 New user JOHN SMITH #5\r\n   21:48:40 Validated JOHN SMITH\r\n";
  board.Write("gfiles/inst-001.log", earlier);
  DoorProcess door(
      {.directory = board.Dir(),
       .environment = {"MIRABEX_USERS=wwiv:data/user.lst", "MIRABEX_NOTIFY=wwiv:" + board.PathOf("gfiles")}});
  EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
  EXPECT_EQ(
      Printable(MaskStamps(board.Read("gfiles/inst-001.log"))),
      Printable(earlier + "Mirabex: new user JOHN SMITH (#5) on node 1 at HH:MM:SS on MM-DD-YY: 4 findings\r\n"
                          "\r\n"
                          "Checked New User John Smith at HH:MM:SS on MM-DD-YY\r\n"
                          "John Smith - No user number given: WWIV gives new users the numbers of deleted users, so "
                          "User#5, the newest user of the name, may not be the new user\r\n"
                          "John Smith - Duplicate Phone Number New User#3 & User#5\r\n"
                          "John Smith - Duplicate Address New User#3 & User#5\r\n"
                          "John Smith - Duplicate Phone Number New User#7 & User#5\r\n"
                          "John Smith - Duplicate Address New User#7 & User#5\r\n"));
  ExpectTheLogLineHas("exit 0 Normal Exit  checked  findings 4");
  EXPECT_FALSE(board.Exists("gfiles/inst-002.log"));
}

// The base a WWIV 5.9 board wrote: users 2 and 3 registered under one real
// name.
TEST_F(WwivBoardTest, DuplicatesOnTheBoardsBaseLinksTheTwoOfOneRealName) {
  const ToolRun run = RunUserList(board.Dir(), {"duplicates", "wwiv:" + WwivFixture, "--checks", "all"});
  EXPECT_EQ(run.code, 1) << run.errors;
  EXPECT_EQ(run.output,
            "1 group of users the checks link, among 3 users\n"
            "\n"
            "Group 1: users 2, 3\n"
            "  User#2      DECKARD                   Rick Deckard\n"
            "  User#3      BLADE RUNNER              Rick Deckard\n"
            "    #2 & #3: same real name\n");
  EXPECT_EQ(run.errors, "");
}

}  // namespace
