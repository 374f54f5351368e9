// Whole check runs in local mode, inside the test process: the drop file,
// the configuration and the user list are written first, a key is typed in
// advance for the closing prompt.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/exit_report.h"
#include "platform/testing.h"
#include "tests/app/app_fixture.h"
#include "tests/app/user_base/board_bases.h"
#include "tests/support/live_holder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Dorinfo =
    "Test Board\r\nJohn\r\nSysop\r\nCOM0\r\n0 BAUD\r\n\r\nJOHN\r\nSMITH\r\nTown\r\n0\r\n10\r\n30\r\n";
constexpr const char* Checked = "\r\nChecked New User John Smith at 14:02:11 on 03-14-92\r\n";

class CheckRunTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    TempDir::Write("DORINFO1.DEF", Dorinfo);
    TempDir::Write("mirabex.cfg", ".\r\n.\r\n.\r\n1\r\n");
  }

  // The run up to its end; the exit code.
  std::optional<int> RunDoor(const char* key = "x") {
    keyboard::InjectForTest(key);
    char name[] = "mirabex";
    char* argv[] = {name, nullptr};
    return EndOf([&] { CheckRun(1, argv); });
  }

  // The run on an Envy base that stops partway (below); the sysop message file.
  std::string RunOnEnvyBaseThatStopsAt300(const std::string& first_login);

  static std::string Tail(const std::string& screen, std::size_t n) {
    return screen.size() < n ? screen : screen.substr(screen.size() - n);
  }
};

std::string ClosingLines(std::string_view before) {
  std::string prompt = "Press any key to return to TEST BOARD";
  std::string out(before);
  out += prompt;
  for (std::size_t i = 0; i < prompt.size(); ++i) out += "\b \b";
  out += "\r\nNow back to TEST BOARD\r\n\r\n.\b \b";
  return out;
}

TEST_F(CheckRunTest, ARunWithAFindingAppendsItsLinesAndFreesTheDoor) {
  TempDir::Write("user.lst", UserRecord("John Smith", "John Smith", "1 Road", "555", 1) +
                                 UserRecord("Other Guy", "O G", "2 Lane", "555", 2));
  TempDir::Write("user1.msg", "old\r\n\x1A");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_FALSE(proc::ErrorAddr());
  EXPECT_EQ(TempDir::Read("user1.msg"),
            std::string("old\r\n") + Checked + "John Smith - Duplicate Phone Number New User#2 & User#1\r\n");
  EXPECT_FALSE(fs::exists("MIRABEX.ON"));
  EXPECT_EQ(Session.ExitHook, &ExitReport);

  const std::string screen = Screen();
  EXPECT_NE(screen.find("\xFE Fossil Driver Active!\r\n"), std::string::npos);
  EXPECT_NE(screen.find("Checking for duplicate information, please wait......\r\n\r\n"), std::string::npos);
  const std::string closing = ClosingLines(
      "You used the same phone number as User#2 Other Guy\r\nInforming John Sysop\r\n\r\n"
      "Checking for Illegal ASCII charactors in your name.\r\nAll done\r\n");
  EXPECT_EQ(Tail(screen, closing.size()), closing);
}

TEST_F(CheckRunTest, ARunWithoutFindingsAddsFourLines) {
  TempDir::Write("user.lst", UserRecord("John Smith", "John Smith", "1 Road", "555", 1));
  Session.ForceDorinfo1 = false;  // no node on the command line: DORINFO1.DEF all the same
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_EQ(TempDir::Read("user1.msg"),
            std::string(Checked) + "\r\nNo matches for new user John Smith at 14:02:11 on 03-14-92\r\n");
  const std::string closing = ClosingLines(
      "Checking for Illegal ASCII charactors in your name.\r\n"
      "Done checking your info.. thanks for waiting and welcome to\r\nTEST BOARD\r\n");
  EXPECT_EQ(Tail(Screen(), closing.size()), closing);
}

TEST_F(CheckRunTest, AMessageFileThatCannotBeReadIsAppendedToNotEmptied) {
  TempDir::Write("user.lst", UserRecord("John Smith", "John Smith", "1 Road", "555", 1));
  TempDir::Write("user1.msg", "earlier lines\r\n");
  // Write-only: for any user but root the open for reading fails.
  fs::permissions("user1.msg", fs::perms::owner_write);
  EXPECT_EQ(RunDoor(), 0);
  fs::permissions("user1.msg", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(TempDir::Read("user1.msg"), std::string("earlier lines\r\n") + Checked +
                                            "\r\nNo matches for new user John Smith at 14:02:11 on 03-14-92\r\n");
}

TEST_F(CheckRunTest, AnUnreadableUserListIsToldAsSuch) {
  const std::string line =
      "User list .\\user.lst could not be read: new user John Smith not checked at 14:02:11 on 03-14-92";
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_EQ(TempDir::Read("user1.msg"), std::string(Checked) + "\r\n" + line + "\r\n");
  // The caller sees the usual end; the sysop sees the line on the screen too.
  const std::string closing =
      ClosingLines("Checking for Illegal ASCII charactors in your name.\r\n" + line +
                   "\r\nDone checking your info.. thanks for waiting and welcome to\r\nTEST BOARD\r\n");
  EXPECT_EQ(Tail(Screen(), closing.size()), closing);
}

TEST_F(CheckRunTest, ALocalRunFindingTheDoorInUseLeavesTheOtherNodesFile) {
  const std::string other = "Door is currently being played by Someone on another node.\r\n \r\n";
  TempDir::Write("MIRABEX.ON", other);
  TempDir::Write("user.lst", UserRecord("John Smith", "John Smith", "1 Road", "555", 1));
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_EQ(TempDir::Read("MIRABEX.ON"), other);
  EXPECT_EQ(TempDir::Read("user1.msg"),
            std::string(Checked) + "\r\nNo matches for new user John Smith at 14:02:11 on 03-14-92\r\n");
  ExitReport();
  EXPECT_TRUE(fs::exists("MIRABEX.ON"));
}

TEST_F(CheckRunTest, AnEndOnTheInUseScreenLeavesTheOtherNodesFile) {
  // The sysop breaks off while the door is shown as in use: the file is the
  // other node's, and that node still holds the door.
  const std::string other =
      "Door is currently being played by Someone on another node.\r\n \r\nPlease Try Again Later...\r\n"
      " \r\nHit RETURN to continue :\x01\r\n";
  TempDir::Write("MIRABEX.ON", other);
  const LiveHolder other_door("MIRABEX.ON");  // that node still runs
  ASSERT_TRUE(other_door.Holds());
  clock_.on_wait = [](int) { proc::RequestBreak(); };
  EXPECT_EQ(RunDoor(), 255);
  const std::string screen = Screen();
  EXPECT_NE(screen.find("Hit RETURN to continue :"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Checking for duplicate information"), std::string::npos) << screen;
  ExitReport();
  EXPECT_EQ(TempDir::Read("MIRABEX.ON"), other);
}

TEST_F(CheckRunTest, AMissingConfigurationEndsWithCodeEight) {
  fs::remove("mirabex.cfg");
  EXPECT_EQ(RunDoor(), 8);
  EXPECT_TRUE(fs::exists("MIRABEX.ON"));
  Screen();
  ExitReport();
  EXPECT_EQ(Screen(), " \xFE Parvish.cfg not found\r\n");
  EXPECT_FALSE(fs::exists("MIRABEX.ON"));
  EXPECT_FALSE(fs::exists("user1.msg"));
}

TEST_F(CheckRunTest, ACallerNotInTheListGetsNoClosingPrompt) {
  TempDir::Write("user.lst", UserRecord("Jane Doe", "Jane Doe", "1 Road", "555", 1));
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_EQ(
      TempDir::Read("user1.msg"),
      std::string(Checked) + "John Smith - Not checked: not in the user list .\\user.lst at 14:02:11 on 03-14-92\r\n");
  EXPECT_FALSE(fs::exists("MIRABEX.ON"));
  const std::string screen = Screen();
  EXPECT_EQ(Tail(screen, 33), "Um.. you're not in the userfile\r\n");
  EXPECT_EQ(Check.Outcome, CheckOutcome::NotInBase);
  EXPECT_EQ(OutcomeText(), "not checked: not in the user list .\\user.lst");
}

TEST_F(CheckRunTest, AMessageDirectoryThatDoesNotExistIsRunTimeError3) {
  TempDir::Write("mirabex.cfg", ".\r\n.\r\nNOSUCHDIR\r\n1\r\n");
  EXPECT_EQ(RunDoor(), 3);
  EXPECT_TRUE(proc::ErrorAddr());
}

// An Envy base of 400 users that cannot be read past user 299: the batch
// after the first one fails. User 1 logs on as `first_login`; users 1 and 2
// are both called John Smith.
void MakeEnvyBaseThatStopsAt300(const std::string& first_login) {
  fixture::Database db("users.sqlite3");
  db.Exec("CREATE TABLE people (id INTEGER PRIMARY KEY, username TEXT, password TEXT, salt TEXT)");
  db.Exec(fixture::EnvyDetailsTable);
  db.Exec("INSERT INTO people (id, username) VALUES (1, " + fixture::Quoted(first_login) + "), (2, 'js')");
  db.Exec("INSERT INTO details VALUES (1, 'fullname', 'John Smith'), (2, 'fullname', 'John Smith')");
  db.Exec(
      "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
      "INSERT INTO people (id, username) SELECT i, 'user' || i FROM n");
  db.Exec("INSERT INTO details SELECT id, 'fullname', 'First Last' || id FROM people WHERE id >= 3");
  db.Exec(
      "CREATE VIEW users AS SELECT id, "
      "CASE WHEN id >= 300 THEN abs(-9223372036854775807 - 1) ELSE username END AS username, password, salt "
      "FROM people");
}

std::string CheckRunTest::RunOnEnvyBaseThatStopsAt300(const std::string& first_login) {
  MakeEnvyBaseThatStopsAt300(first_login);
  setenv("MIRABEX_USERS", "envy:users.sqlite3", 1);
  const std::optional<int> end = RunDoor();
  unsetenv("MIRABEX_USERS");
  EXPECT_EQ(end, 0);
  return TempDir::Read("user1.msg");
}

// A board's base that stops partway, after a finding was reported: the
// sysop learns that the new user was not checked against every user.
TEST_F(CheckRunTest, ABaseThatStopsAfterAFindingIsToldAsSuch) {
  // The number names the new user, so the pass need not reach the end to
  // find him.
  setenv("MIRABEX_USER_NUMBER", "1", 1);
  const std::string messages = RunOnEnvyBaseThatStopsAt300("John Smith");
  unsetenv("MIRABEX_USER_NUMBER");
  EXPECT_TRUE(messages.starts_with(std::string(Checked) +
                                   "John Smith - Phone and address checks skipped: the user base (envy) keeps no "
                                   "phone numbers or addresses\r\n"
                                   "John Smith - Duplicate REAL Name New User#2 & User#1\r\n"
                                   "User list envy:users.sqlite3 could not be read (stopped early: "))
      << messages;
  EXPECT_TRUE(messages.ends_with("): new user John Smith not checked at 14:02:11 on 03-14-92\r\n")) << messages;
  EXPECT_NE(Screen().find("User list envy:users.sqlite3 could not be read"), std::string::npos);
  EXPECT_EQ(Check.Outcome, CheckOutcome::CheckedInPart);
  EXPECT_TRUE(
      std::string_view(OutcomeText())
          .starts_with("checked in part: the user list envy:users.sqlite3 could not be read in full (stopped early: "))
      << OutcomeText();
}

// A base that stopped before the new user was found: the checks are not
// made over the fields of a user never found, and the sysop gets the one
// line that says the new user was not checked.
TEST_F(CheckRunTest, ABaseThatStopsBeforeTheNewUserIsFoundMakesNoCheck) {
  // Found by name, which reads every user: the newest of that name is the new user.
  const std::string messages = RunOnEnvyBaseThatStopsAt300("John Smith");
  EXPECT_TRUE(messages.starts_with(std::string(Checked) +
                                   "\r\nUser list envy:users.sqlite3 could not be read (stopped early: "))
      << messages;
  EXPECT_EQ(messages.find("skipped"), std::string::npos) << messages;
  EXPECT_EQ(Check.Outcome, CheckOutcome::BaseUnreadable);
  EXPECT_TRUE(std::string_view(OutcomeText())
                  .starts_with("not checked: the user list envy:users.sqlite3 could not be read (stopped early: "))
      << OutcomeText();
}

}  // namespace
