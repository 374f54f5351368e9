// The door on a board's own user base, named by MIRABEX_USERS: Synchronet's
// user.tab read live while the board writes it, Envy's and ENiGMA's SQLite
// bases; the user-list tool's import; other users' names on the caller's
// terminal without their control bytes.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "tests/app/user_base/board_bases.h"
#include "tests/e2e/board_test.h"
#include "tests/e2e/user_list_tool.h"
#include "tests/support/user_list_record.h"

namespace {

using fixture::BoardUser;

// BoardTest supplies the board and RunToTheEnd; WithBase adds the setting that names a base. Tests
// that start the door without WithBase give it no MIRABEX_USERS and rely on user.lst.
class UserBaseTest : public BoardTest {
 protected:
  // `value` is the format and the file joined by a colon, for example "envy:users.sqlite3".
  DoorOptions WithBase(const std::string& value) {
    return {.directory = board.Dir(), .environment = {"MIRABEX_USERS=" + value}};
  }
};

// The board's user.tab while John Smith (user 6) has just registered: user
// 3 is deleted, user 4's line is being rewritten, user 7 is being added.
std::string BoardUserTab() {
  // The order matters: users 3 and 4 share John's real name, address and phone and stand before
  // user 5, so a reader that failed to skip them would report User#3 or User#4 instead of User#5.
  // User 5 differs from John in letter case and has another phone number, so he may match on name
  // and address only.
  std::string tab = fixture::UserTab({
      {"Sam Keller", "Samuel Keller", "1 Board Lane", "555-0100"},
      {"Jane Doe", "Jane Doe", "7 Elm Street", "555-0123"},
      {"Zhora", "John Smith", "14 Mill Road", "555-0123", "1"},
      {"Night Owl", "John Smith", "14 Mill Road", "555-0123"},
      {"Johnny", "JOHN SMITH", "14 mill road", "555-0199"},
      {"John Smith", "John Smith", "14 Mill Road", "555-0123"},
  });
  // Lines are 1000 bytes long, so user 4's starts at 3 * 1000 = 3000. Bytes 20 to 979 of it become
  // 00h while its first and last 20 bytes stay, which keeps the later lines at their offsets.
  std::fill(tab.begin() + 3 * 1000 + 20, tab.begin() + 3 * 1000 + 980, '\0');
  // Only the first 400 bytes of user 7's line are there, so the file ends in the middle of a line.
  // Gaff would match John on all three checks if that line were taken.
  tab += fixture::UserTabLine(7, {"Gaff", "John Smith", "14 Mill Road", "555-0123"}).substr(0, 400);
  return tab;
}

TEST_F(UserBaseTest, SynchronetUserTabGivesTheBoardsNumbersAndSkipsTheDeletedUser) {
  // Without user.lst the findings can come only from user.tab.
  std::filesystem::remove(board.PathOf("user.lst"));
  board.Write("user.tab", BoardUserTab());
  DoorProcess door(WithBase("synchronet:" + board.PathOf("user.tab")));
  DoorEnd end = RunToTheEnd(door);

  EXPECT_EQ(end, 0) << door.Transcript();
  EXPECT_EQ(Printable(MaskRows(door.Caller())),
            Printable(Opening + Finding(Yellow, "You used the same phone number as User#2 Jane Doe") +
                      Finding(LightRed, "You are already on here as User#5 Johnny") +
                      Finding(White, "You used the same address as User#5 Johnny") + NameTestHeading + "All done\r\n" +
                      Prompt + Closing));
  // The same three findings in the same order as on the caller's screen, each pairing the user
  // found with John's own number, 6.
  EXPECT_EQ(Printable(MessageFile()), Printable("\r\nChecked New User John Smith at HH:MM:SS on MM-DD-YY\r\n"
                                                "John Smith - Duplicate Phone Number New User#2 & User#6\r\n"
                                                "John Smith - Duplicate REAL Name New User#5 & User#6\r\n"
                                                "John Smith - Duplicate Address New User#5 & User#6\r\n"));
  // Standard error carries the door log's line for the end, and no word of
  // the lines that were being written or the deleted user.
  std::string log = board.Read("MIRABEX.LOG");
  // The log's lines lose their carriage returns here, because standard error is compared without
  // them. The comparison is of the whole text, so one extra warning about a skipped line would
  // fail it.
  std::erase(log, '\r');
  EXPECT_EQ(door.Errors(), log);
  EXPECT_NE(door.Errors().find("exit 0 Normal Exit  checked  findings 3"), std::string::npos) << door.Errors();
}

// The numbers have gaps on purpose: the caller is the fourth entry but user 7, so a reader that
// counted rows instead of taking the stored number would give him the wrong one. User 2 shares his
// real name under another login.
const std::vector<BoardUser> BoardUsers = {
    {1, "sysop", "Samuel", "Keller", "Springfield"},
    {2, "johnny", "John", "Smith", "Springfield"},
    {4, "Night Owl", "Oliver", "Wendt", "Portsmouth"},
    {7, "John Smith", "John", "Smith", "Springfield"},
};

// One board program's case. Format serves three times: as the prefix of the MIRABEX_USERS value,
// inside the expected message, and as the name of the test instance.
struct SqliteBoard {
  const char* Format;
  const char* File;
  void (*Make)(const std::string&, const std::vector<BoardUser>&);
  Caller DropFileCaller;
  const char* CasedName;  // the name the message file gives the caller
};

// Inherits WithBase and the board from UserBaseTest and takes the case from GetParam, so one test
// body runs once for each SqliteBoard.
class SqliteBaseTest : public UserBaseTest, public ::testing::WithParamInterface<SqliteBoard> {};

// Envy writes the caller's real name into DORINFO1.DEF; ENiGMA the first
// word of the login twice.
TEST_P(SqliteBaseTest, TheRealNameIsFoundAndTheSkippedChecksAreSaidOnce) {
  const SqliteBoard& b = GetParam();
  b.Make(board.PathOf(b.File), BoardUsers);
  board.WriteDropFile(b.DropFileCaller);
  // The base is named here by its bare file name, not by a full path; it was made in the board's
  // directory, which the door is also given.
  DoorProcess door(WithBase(std::string(b.Format) + ":" + b.File));
  DoorEnd end = RunToTheEnd(door);

  EXPECT_EQ(end, 0) << door.Transcript();
  // The caller sees the one finding and nothing about the skipped checks; those are told only in
  // the message file below, ahead of the finding.
  EXPECT_EQ(Printable(MaskRows(door.Caller())),
            Printable(Opening + Finding(LightRed, "You are already on here as User#2 johnny") + NameTestHeading +
                      "All done\r\n" + Prompt + Closing));
  const std::string name = b.CasedName;
  EXPECT_EQ(Printable(MessageFile()), Printable("\r\nChecked New User " + name + " at HH:MM:SS on MM-DD-YY\r\n" + name +
                                                " - Phone and address checks skipped: the user base (" + b.Format +
                                                ") keeps no phone numbers or addresses\r\n" + name +
                                                " - Duplicate REAL Name New User#2 & User#7\r\n"));
}

// The enigma case's drop file says JOHN JOHN, which is nobody's real name in BoardUsers, so User#2
// cannot be found from that name alone. The lambda ends each test's name in "envy" or "enigma";
// such names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Boards, SqliteBaseTest,
    ::testing::Values(
        SqliteBoard{"envy", "users.sqlite3", fixture::MakeEnvyBase, {.first = "JOHN", .last = "SMITH"}, "John Smith"},
        SqliteBoard{"enigma", "user.sqlite3", fixture::MakeEnigmaBase, {.first = "JOHN", .last = "JOHN"}, "John John"}),
    [](const ::testing::TestParamInfo<SqliteBoard>& info) { return std::string(info.param.Format); });

// missing.tab is never written. The door must still exit with 0 and finish normally for the
// caller, while the failure goes to the message file and the local screen.
TEST_F(UserBaseTest, ANamedBaseThatCannotBeReadIsToldToTheSysopWithItsReason) {
  DoorProcess door(WithBase("synchronet:" + board.PathOf("missing.tab")));
  DoorEnd end = RunToTheEnd(door);

  EXPECT_EQ(end, 0) << door.Transcript();
  EXPECT_NE(door.Caller().find("Done checking your info"), std::string::npos) << door.Transcript();
  const std::vector<std::string> lines = Lines(MessageFile());
  ASSERT_EQ(lines.size(), 4u) << Printable(MessageFile());
  EXPECT_EQ(lines[3], "User list synchronet:" + board.PathOf("missing.tab") + " could not be read (cannot open " +
                          board.PathOf("missing.tab") +
                          ": No such file or directory): new user John Smith not checked at HH:MM:SS on MM-DD-YY");
  // Only the first 40 characters are looked for: "User list synchronet:" takes 21 and the path the
  // next 19. That stops well before the time, which reads HH:MM:SS in `lines`.
  EXPECT_NE(door.Local().find(lines[3].substr(0, 40)), std::string::npos) << door.Transcript();
}

// Envy bases that would never end a pass: details whose own rowid column
// never moves the pages on (the door and `userlist duplicates` say why and
// end), and an endless recursive view as users, which SIGTERM ends at once,
// through the exit report, giving the door free. (Both used to loop for
// ever at full speed with MIRABEX.ON held, until SIGKILL.)
TEST_F(UserBaseTest, AnEnvyBaseThatNeverEndsIsGivenUp) {
  {
    fixture::Database db(board.PathOf("stuck.sqlite3"));
    db.Exec(fixture::EnvyUsersTable);
    db.Exec("CREATE TABLE details(rowid TEXT, uid INTEGER, attrib TEXT, value TEXT)");
    db.Exec("INSERT INTO users (id, username) VALUES (1, 'John Smith')");
    db.Exec("BEGIN");
    for (int n = 0; n < 1100; ++n) db.Exec("INSERT INTO details VALUES ('r', 1, 'fullname', 'x')");
    db.Exec("COMMIT");
    fixture::Database endless(board.PathOf("endless.sqlite3"));
    endless.Exec(
        "CREATE VIEW users AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
        "SELECT i AS id, 'u' AS username FROM n");
    endless.Exec(fixture::EnvyDetailsTable);
  }
  {
    DoorProcess door(WithBase("envy:" + board.PathOf("stuck.sqlite3")));
    EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
    EXPECT_NE(MessageFile().find("its details' row numbers are not whole numbers in order"), std::string::npos)
        << Printable(MessageFile());
    const ToolRun run = RunUserList(board.Dir(), {"duplicates", "envy:" + board.PathOf("stuck.sqlite3")});
    EXPECT_EQ(run.code, 2) << run.errors;
    EXPECT_NE(run.errors.find("its details' row numbers are not whole numbers in order"), std::string::npos)
        << run.errors;
  }
  DoorProcess door(WithBase("envy:" + board.PathOf("endless.sqlite3")));
  ASSERT_TRUE(door.CallerWaitsFor("Checking for duplicate information")) << door.Transcript();
  door.Signal(SIGTERM);
  // Ends (it never did): how soon is the benchmarks' to say, not a test's on a busy machine.
  EXPECT_EQ(door.WaitForEnd(5000), 255) << door.Transcript();
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
  EXPECT_NE(board.Read("MIRABEX.LOG").find("  exit 255"), std::string::npos) << board.Read("MIRABEX.LOG");
}

// A name stored with an ESC sequence and a bell reaches the caller and the
// local screen with "?" for each control byte; the letters of code page 437
// stay.
TEST_F(UserBaseTest, ControlBytesOfAStoredNameNeverReachTheCaller) {
  std::vector<ListedUser> users = StandardUsers();
  // Index 1 is User#2. The name holds a screen clear, a blink attribute, a bell (07h) and a DEL
  // (7Fh): four control bytes, so exactly four question marks are expected, and the printable rest
  // of each sequence, such as "[2J", stays as text.
  users[1].name = "\x1B[2J\x1B[5mJ\x84ne\x07\x7F";
  board.WriteUserList(users);
  DoorProcess door({.directory = board.Dir()});
  DoorEnd end = RunToTheEnd(door);

  EXPECT_EQ(end, 0) << door.Transcript();
  const std::string shown = Finding(Yellow, "You used the same phone number as User#2 ?[2J?[5mJ\x84ne??");
  EXPECT_EQ(Printable(MaskRows(door.Caller())),
            Printable(Opening + shown + NameTestHeading + "All done\r\n" + Prompt + Closing));
  EXPECT_NE(door.Local().find(shown), std::string::npos) << door.Transcript();
  // Both sequences are searched for as one string, so a screen clear of the door's own would not
  // count as a failure.
  EXPECT_EQ(door.Local().find("\x1B[2J\x1B[5m"), std::string::npos) << door.Transcript();
}

// --- The import ------------------------------------------------------------

TEST_F(UserBaseTest, TheImportOfEnvyOrEnigmaWarnsOfTheEmptyFields) {
  fixture::MakeEnvyBase(board.PathOf("users.sqlite3"), BoardUsers);
  fixture::MakeEnigmaBase(board.PathOf("user.sqlite3"), BoardUsers);
  // Both passes write the same user.lst, so the size check in the second also shows that an import
  // replaces the list and does not append to it.
  for (auto [format, file] : {std::pair{"envy", "users.sqlite3"}, std::pair{"enigma", "user.sqlite3"}}) {
    SCOPED_TRACE(format);
    const ToolRun run = RunUserList(board.Dir(), {"import", format, board.PathOf(file), board.PathOf("user.lst")});
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_NE(run.output.find("4 users"), std::string::npos) << run.output;
    EXPECT_NE(run.errors.find("every imported user has empty\n  phone and address fields"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("MIRABEX_USERS=" + std::string(format) + ":" + board.PathOf(file)), std::string::npos)
        << run.errors;
    const std::string list = board.Read("user.lst");
    // Four users give seven records: the list has a place for each number up to the highest, and
    // user n is at (n - 1) * UserRecordSize, hence the 6 for user 7.
    ASSERT_EQ(list.size(), 7 * UserRecordSize);
    const UserListRecord seventh =
        DecodeUserRecord(reinterpret_cast<const unsigned char*>(list.data()) + 6 * UserRecordSize);
    EXPECT_EQ(seventh.Name.Str(), "John Smith");
    EXPECT_EQ(seventh.RealName.Str(), "John Smith");
    EXPECT_EQ(seventh.UserNumber, 7);
  }
}

// Takes the same half-written user.tab through the import and expects the message file that the
// live reading gives. The user numbers must therefore survive the import, although user 3 is
// deleted and user 4's line is unreadable.
TEST_F(UserBaseTest, TheImportOfSynchronetFeedsTheDoorTheSameFindings) {
  board.Write("user.tab", BoardUserTab());
  const ToolRun run =
      RunUserList(board.Dir(), {"import", "synchronet", board.PathOf("user.tab"), board.PathOf("user.lst")});
  ASSERT_EQ(run.code, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  DoorProcess door({.directory = board.Dir()});
  DoorEnd end = RunToTheEnd(door);
  EXPECT_EQ(end, 0) << door.Transcript();
  // In the list, empty fields of the blank records match nothing of John's.
  EXPECT_EQ(Printable(MessageFile()), Printable("\r\nChecked New User John Smith at HH:MM:SS on MM-DD-YY\r\n"
                                                "John Smith - Duplicate Phone Number New User#2 & User#6\r\n"
                                                "John Smith - Duplicate REAL Name New User#5 & User#6\r\n"
                                                "John Smith - Duplicate Address New User#5 & User#6\r\n"));
}

TEST_F(UserBaseTest, TheImportNamesAWrongFormat) {
  const ToolRun run = RunUserList(board.Dir(), {"import", "pcboard", "users", "user.lst"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.errors.find("FORMAT must be synchronet, envy, enigma or wwiv"), std::string::npos) << run.errors;
}

}  // namespace
