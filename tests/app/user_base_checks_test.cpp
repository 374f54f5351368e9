// The three checks on a board's own user base, named by MIRABEX_USERS: the
// findings carry the board's user numbers, a check over a field the base
// does not keep is skipped and said so once, a base that cannot be read is
// named with its reason. And other users' names reach the screens without
// their control bytes.
#include <stdlib.h>

#include <string>
#include <vector>

#include "kit/session/drop_files.h"
#include "tests/app/app_fixture.h"
#include "tests/app/user_base/board_bases.h"

namespace {

using fixture::BoardUser;

class UserBaseChecksTest : public UserCheckTest {
 protected:
  void SetUp() override {
    UserCheckTest::SetUp();
    unsetenv("MIRABEX_USERS");
  }
  void TearDown() override {
    unsetenv("MIRABEX_USERS");
    UserCheckTest::TearDown();
  }

  static void UseBase(const std::string& value) { setenv("MIRABEX_USERS", value.c_str(), 1); }
  void Caller(std::string_view first, std::string_view last) {
    Session.UserFirstName = first;
    Session.UserLastName = last;
    Session.UserName = Cat({first, " ", last});
  }
  // The three checks as the run makes them; the exit code when they end it.
  std::optional<int> RunChecks() {
    return EndOf([] {
      FindNewUser();
      CheckDuplicates();
      CheckNameCharacters();
    });
  }
};

// A board where Roy Batty has just registered (user 6); user 3 is deleted,
// user 5's line is being rewritten.
std::string BoardUserTab() {
  std::string tab = fixture::UserTab({
      {"Sebastian", "J F Sebastian", "9 Bradbury", "555-0101"},
      {"Replicant", "Roy Batty", "1 Tyrell Plaza", "555-0202"},
      {"Zhora", "Roy Batty", "1 Tyrell Plaza", "555-0202", "1"},
      {"Leon", "Leon Kowalski", "1 Tyrell Plaza", "555-0303"},
      {"Rachael", "Roy Batty", "", "", "0"},
      {"Roy", "Roy Batty", "1 Tyrell Plaza", "555-0202"},
  });
  std::fill(tab.begin() + 4 * 1000 + 10, tab.begin() + 4 * 1000 + 990, '\0');
  return tab;
}

// What the checks find for Roy on that board.
constexpr const char* RoysFindings =
    "Roy - Duplicate REAL Name New User#2 & User#6\r\n"
    "Roy - Duplicate Phone Number New User#2 & User#6\r\n"
    "Roy - Duplicate Address New User#2 & User#6\r\n"
    "Roy - Duplicate Address New User#4 & User#6\r\n";

TEST_F(UserBaseChecksTest, SynchronetFindingsCarryTheBoardsNumbers) {
  TempDir::Write("user.tab", BoardUserTab());
  UseBase("synchronet:" + dir_.Path() + "/user.tab");
  Caller("ROY", "");
  Session.UserName = "ROY";
  EXPECT_EQ(RunChecks(), std::nullopt);
  EXPECT_EQ(NewUser.NewUserNumber, 6);
  EXPECT_EQ(TempDir::Read("user.msg"), RoysFindings);
  EXPECT_TRUE(Check.FindingReported);
  EXPECT_FALSE(Check.UserListUnreadable);
  EXPECT_EQ(Screen().find("Zhora"), std::string::npos);
}

// A break while the caller is told of a finding ends the checks, and the
// finding's line, written by the message file's close as the door ends, is
// counted for the door log. (The door log used to say "findings 0".)
TEST_F(UserBaseChecksTest, AFindingWrittenAsTheDoorEndsIsCounted) {
  TempDir::Write("user.tab", BoardUserTab());
  UseBase("synchronet:" + dir_.Path() + "/user.tab");
  Caller("ROY", "");
  Session.UserName = "ROY";
  EXPECT_EQ(EndOf([] {
              FindNewUser();
              proc::RequestBreak();
              CheckDuplicates();
            }),
            255);
  EXPECT_EQ(TempDir::Read("user.msg"), "Roy - Duplicate REAL Name New User#2 & User#6\r\n");
  EXPECT_EQ(Check.FindingCount, 1);
}

// The base is chosen once per run, by the first check: the others read the
// base it chose, whatever the settings say by then.
TEST_F(UserBaseChecksTest, TheChecksReadTheBaseTheFirstCheckChose) {
  TempDir::Write("user.tab", BoardUserTab());
  UseBase("synchronet:" + dir_.Path() + "/user.tab");
  Caller("ROY", "");
  Session.UserName = "ROY";
  EXPECT_EQ(EndOf([] {
              FindNewUser();
              UseBase("synchronet:nowhere/user.tab");
              CheckDuplicates();
              CheckNameCharacters();
            }),
            std::nullopt);
  EXPECT_FALSE(Check.UserListUnreadable);
  EXPECT_EQ(TempDir::Read("user.msg"), RoysFindings);
  EXPECT_EQ(UserBaseName().Str(), "synchronet:" + dir_.Path() + "/user.tab");
}

TEST_F(UserBaseChecksTest, AnEmptyFieldOfTheNewUserOnABoardsBaseIsNotCompared) {
  TempDir::Write(
      "user.tab",
      fixture::UserTab({{"Ann", "Ann Real", "", ""}, {"Bob", "Bob Real", "", "555-0101"}, {"Cy", "Cy Real", "", ""}}));
  UseBase("synchronet:user.tab");
  Caller("CY", ".");
  EXPECT_EQ(RunChecks(), std::nullopt);
  EXPECT_EQ(TempDir::Read("user.msg"),
            "Cy . - Phone and address checks skipped: the new user's record in the user base (synchronet) holds "
            "no phone number or address\r\n");
  EXPECT_FALSE(Check.FindingReported);
}

const std::vector<BoardUser> BoardUsers = {
    {1, "sysop", "Eldon", "Tyrell", "Los Angeles"},
    {2, "replicant", "Roy", "Batty", "Off-world"},
    {5, "Pris", "Pris", "Stratton", "Los Angeles"},
    {9, "Roy Batty", "Roy", "Batty", "Los Angeles"},
};

TEST_F(UserBaseChecksTest, EnvyAndEnigmaGiveTheRealNameFindingAndSayWhatIsSkipped) {
  fixture::MakeEnvyBase("users.sqlite3", BoardUsers);
  fixture::MakeEnigmaBase("user.sqlite3", BoardUsers);
  // Envy's DORINFO1.DEF carries the real name; ENiGMA's the login's first
  // word twice.
  for (auto [value, first, last, cased] : {std::tuple{"envy:users.sqlite3", "ROY", "BATTY", "Roy Batty"},
                                           std::tuple{"enigma:user.sqlite3", "ROY", "ROY", "Roy Roy"}}) {
    SCOPED_TRACE(value);
    TempDir::Write("user.msg", "");
    Screen();
    UseBase(value);
    Caller(first, last);
    EXPECT_EQ(RunChecks(), std::nullopt);
    EXPECT_EQ(NewUser.NewUserNumber, 9);
    const std::string format = std::string(value).substr(0, std::string(value).find(':'));
    EXPECT_EQ(TempDir::Read("user.msg"), std::string(cased) + " - Phone and address checks skipped: the user base (" +
                                             format + ") keeps no phone numbers or addresses\r\n" + cased +
                                             " - Duplicate REAL Name New User#2 & User#9\r\n");
    EXPECT_EQ(Screen(), "You are already on here as User#2 replicant\r\nInforming John Sysop\r\n\r\n" +
                            std::string(NameTestHeading));
  }
}

TEST_F(UserBaseChecksTest, EveryReasonForASkippedCheckIsOnTheOneLine) {
  fixture::MakeEnigmaBase("user.sqlite3",
                          {{1, "Roy", "Roy", "Batty", ""}, {2, "guest", "", "", ""}, {3, "visitor", "", "", ""}});
  UseBase("enigma:user.sqlite3");
  Caller("GUEST", "GUEST");
  EXPECT_EQ(RunChecks(), std::nullopt);
  EXPECT_EQ(NewUser.NewUserNumber, 2);
  EXPECT_EQ(TempDir::Read("user.msg"),
            "Guest Guest - Phone and address checks skipped: the user base (enigma) keeps no phone numbers or "
            "addresses; real name check skipped: the new user's record in the user base (enigma) holds no real "
            "name\r\n");
  EXPECT_FALSE(Check.FindingReported);
}

// ENiGMA started with DOOR.SYS: line 10 carries the real name, which finds
// the new user whatever the login.
TEST_F(UserBaseChecksTest, EnigmaWithDoorSysFindsTheNewUserByRealName) {
  std::vector<BoardUser> users = BoardUsers;
  users.back().Login = "Nexus6";
  fixture::MakeEnigmaBase("user.sqlite3", users);
  std::string door_sys =
      "COM1:\r\n57600\r\n8\r\n1\r\n57600\r\nY\r\nY\r\nY\r\nY\r\nRoy Batty\r\nLos Angeles\r\n"
      "123-456-7890\r\n123-456-7890\r\nNOPE\r\n30\r\n1\r\n01/01/99\r\n3600\r\n60\r\nGR\r\n"
      "25\r\nY\r\n";
  TempDir::Write("DOOR.SYS", door_sys);
  Session.UseDoorSys = true;
  ASSERT_EQ(EndOf([] { GetDorinfo("1", ""); }), std::nullopt);
  EXPECT_EQ(Session.UserName.Str(), "Roy Batty");
  Session.LocalMode = true;  // no line in this test
  UseBase("enigma:user.sqlite3");
  EXPECT_EQ(RunChecks(), std::nullopt);
  EXPECT_EQ(NewUser.NewUserNumber, 9);
  EXPECT_EQ(NewUser.NewName.Str(), "Nexus6");
  EXPECT_NE(TempDir::Read("user.msg").find("Roy Batty - Duplicate REAL Name New User#2 & User#9\r\n"),
            std::string::npos);
}

TEST_F(UserBaseChecksTest, TheNameTestOnABoardsBaseTestsTheNewUsersOwnName) {
  TempDir::Write("user.tab", fixture::UserTab({{"J.R.", "Jr Ewing", "1 Southfork", "555-0101"}}));
  UseBase("synchronet:user.tab");
  Caller("JR", "EWING");
  EXPECT_EQ(RunChecks(), std::nullopt);
  EXPECT_EQ(TempDir::Read("user.msg"),
            "Jr Ewing - Illegal Charactors in Username.\r\nJr Ewing - Illegal Charactors in Username.\r\n");
  EXPECT_TRUE(Check.IllegalNameFound);
}

TEST_F(UserBaseChecksTest, ANamedBaseThatCannotBeReadIsNamedWithItsReason) {
  const struct {
    std::string Value;
    std::string Reason;  // a part of the line
  } cases[] = {
      {"synchronet:missing.tab", "(cannot open missing.tab: No such file or directory)"},
      {"envy:missing.sqlite3", "(cannot open missing.sqlite3: unable to open database file)"},
      {"pcboard:users", "(MIRABEX_USERS: unknown format \"pcboard\""},
      {"userlst:NOWHERE\\USER.LST", "(cannot open NOWHERE\\USER.LST: DOS error 3)"},
  };
  Caller("ROY", "BATTY");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    UseBase(c.Value);
    EXPECT_EQ(RunChecks(), std::nullopt);
    EXPECT_TRUE(Check.UserListUnreadable);
    EXPECT_FALSE(Check.FindingReported);
    EXPECT_EQ(TempDir::Read("user.msg"), "");
    EXPECT_EQ(Screen(), NameTestHeading);
    const std::string line = UnreadableListLine("Roy Batty", " at 14:02:11 on 03-14-92").Str();
    EXPECT_TRUE(line.starts_with("User list " + c.Value + " could not be read (")) << line;
    EXPECT_NE(line.find(c.Reason), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("): new user Roy Batty not checked at 14:02:11 on 03-14-92")) << line;
  }
  // A name and a reason too long for the line are cut; the new user's name
  // and the time stay.
  UseBase("synchronet:" + std::string(240, 'x') + "/user.tab");
  EXPECT_EQ(RunChecks(), std::nullopt);
  const std::string line = UnreadableListLine("Roy Batty", " at 14:02:11 on 03-14-92").Str();
  EXPECT_EQ(line.size(), 255u);
  EXPECT_TRUE(line.ends_with("): new user Roy Batty not checked at 14:02:11 on 03-14-92")) << line;
}

TEST_F(UserBaseChecksTest, TheConfiguredUserListKeepsItsLine) {
  EXPECT_EQ(UnreadableListLine("Roy Batty", " at T").Str(),
            "User list .\\user.lst could not be read: new user Roy Batty not checked at T");
}

// Other users' names as the records store them reach the caller and the
// local screen with every control byte as "?"; code page 437 letters stay.
TEST_F(UserBaseChecksTest, ControlBytesOfARecordNeverReachTheScreens) {
  TempDir::Write("user.lst", UserRecord("\x1B[2J\x1B]0;owned\x07Zo\x89\x7F", "Same", "a", "b", 3) +
                                 UserRecord("Ann", "Same", "c", "d", 4));
  Caller("Ann", "");
  Session.UserName = "Ann";
  NewUser.NewRealName = "Same";
  NewUser.NewAddress = "x";
  NewUser.NewPhone = "y";
  NewUser.NewUserNumber = 4;
  CheckDuplicates();
  EXPECT_EQ(Screen(), "You are already on here as User#3 ?[2J?]0;owned?Zo\x89?\r\nInforming John Sysop\r\n\r\n");
  EXPECT_EQ(TempDir::Read("user.msg"), "Ann - Duplicate REAL Name New User#3 & User#4\r\n");
}

}  // namespace
