// The door on a WWIV board: its data/user.lst read live, named by
// MIRABEX_USERS=wwiv: or found in the directory of mirabex.cfg; the user-list
// tool over the base the board wrote.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/user_base/board_bases.h"
#include "tests/e2e/board_test.h"
#include "tests/e2e/user_list_tool.h"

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
                      "John Smith - IP check skipped: the new user's record in the user base (wwiv) holds no IP "
                      "address\r\n"
                      "John Smith - Duplicate Phone Number New User#3 & User#5\r\n"
                      "John Smith - Duplicate Address New User#3 & User#5\r\n"
                      "John Smith - Duplicate Phone Number New User#7 & User#5\r\n"
                      "John Smith - Duplicate Address New User#7 & User#5\r\n"));
  ExpectTheLogLineHas("exit 0 Normal Exit  checked  findings 4");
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
