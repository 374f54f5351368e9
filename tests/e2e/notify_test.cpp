// The report for the sysop, MIRABEX_NOTIFY, with the real door: a
// Synchronet telegram after one already waiting, an Envy mail the board's
// own query counts while another connection reads the base, the sysop's
// program with the report and the facts, killed when the door can wait no
// longer, and the ENiGMA script against a stand-in oputil.js. None of it
// changes what the caller receives, the message file or the exit code.
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/user_base/board_bases.h"
#include "tests/e2e/board_test.h"
#include "tests/e2e/enigma_drop_files.h"

namespace {

namespace fs = std::filesystem;

// What the standard board gives: one finding, the door log's one line.
const std::string StandardCaller = Opening + Finding(Yellow, "You used the same phone number as User#2 Jane Doe") +
                                   NameTestHeading + "All done\r\n" + Prompt + Closing;
const std::string StandardMessages =
    "\r\nChecked New User John Smith at HH:MM:SS on MM-DD-YY\r\n"
    "John Smith - Duplicate Phone Number New User#2 & User#5\r\n";
const std::string StandardReport =
    "Mirabex: new user John Smith (#5) on node 1 at HH:MM:SS on MM-DD-YY: 1 finding\r\n" + StandardMessages;
// The same as a telegram: an empty line after it, for what the board appends later.
const std::string StandardTelegram = StandardReport + "\r\n";

// A telegram with its broken lines joined again (a break is a line end and
// the two blanks of the rest), so that its stamps can be masked.
std::string Unwrapped(std::string text) {
  for (std::size_t at = text.find("\r\n  "); at != std::string::npos; at = text.find("\r\n  ", at)) {
    text.replace(at, 4, " ");
  }
  return text;
}

// Ties the kinds of notification to one standard run: Notifying builds the options, RunStandard
// proves the caller and the message file see no difference, and NotifyLines gives what the
// notification left in the door log.
class NotifyTest : public BoardTest {
 protected:
  DoorOptions Notifying(const std::string& value, std::vector<std::string> more = {}) {
    // `more` is a copy taken by value, so the caller's list stays as it was and extra settings
    // such as MIRABEX_BUSY come ahead of the target.
    more.push_back("MIRABEX_NOTIFY=" + value);
    return {.directory = board.Dir(), .environment = more};
  }

  // The run as a caller makes it; what no notification may change is
  // checked on the way.
  void RunStandard(DoorProcess& door) {
    const DoorEnd end = RunToTheEnd(door);
    EXPECT_EQ(end, 0) << door.Transcript();
    EXPECT_EQ(Printable(MaskRows(door.Caller())), Printable(StandardCaller));
    EXPECT_EQ(Printable(MessageFile()), Printable(StandardMessages));
  }

  // The door log's lines but its line for the end (a normal one), without
  // their stamps.
  std::vector<std::string> NotifyLines() {
    std::vector<std::string> lines;
    int ends = 0;
    for (const std::string& line : Lines(board.Read("MIRABEX.LOG"))) {
      // Cuts a line after its first two spaces in a row, which is where the stamp ends. Without
      // this the texts would differ from run to run and could not be compared whole.
      const std::string text = line.substr(line.find("  ") + 2);
      if (text.starts_with("node 1  caller ")) {
        ++ends;
        EXPECT_NE(text.find("exit 0 Normal Exit"), std::string::npos) << text;
      } else {
        lines.push_back(text);
      }
    }
    // Holds for a log with exactly one finished run, so call this after the door has ended; a
    // second run on the same log would fail here.
    EXPECT_EQ(ends, 1);
    return lines;
  }

  // Writes an executable shell script into the board's directory and returns its full path, ready
  // for a "command:" target. The mode must be set after the write, since the door has to be able
  // to execute the file.
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = board.PathOf(name);
    board.Write(name, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
  }

  // The door does not create this directory itself: without it a synchronet delivery fails, which
  // is what AFailedDeliveryIsOneDoorLogLineAndABadTargetOneMore relies on.
  void MakeSynchronetData() { fs::create_directories(board.PathOf("data/msgs")); }
};

TEST_F(NotifyTest, TheTelegramFollowsTheMessageAlreadyWaitingForTheSysop) {
  MakeSynchronetData();
  const std::string waiting = "\x01n\x01h\x01y Telegram from Deckard on node 2:\r\n\x01n Call me.\r\n";
  board.Write("data/msgs/0001.msg", waiting);
  DoorProcess door(Notifying("synchronet:" + board.PathOf("data/")));
  // The telegram goes out while the caller reads the prompt, before his key.
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  // One empty line keeps it apart from the message waiting.
  const std::string both = waiting + "\r\n" + StandardTelegram;
  for (int i = 0; i < 20000 && MaskStamps(board.Read("data/msgs/0001.msg")) != both; ++i) ::usleep(1000);
  EXPECT_EQ(Printable(MaskStamps(board.Read("data/msgs/0001.msg"))), Printable(both));
  RunStandard(door);
  EXPECT_EQ(Printable(MaskStamps(board.Read("data/msgs/0001.msg"))), Printable(both));
  EXPECT_TRUE(NotifyLines().empty());
}

TEST_F(NotifyTest, ACallerWhoHangsUpAtThePromptKeepsHisExitCodeAndTheSysopHisReport) {
  MakeSynchronetData();
  DoorProcess door(Notifying("synchronet:" + board.PathOf("data")));
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  door.HangUp();
  EXPECT_EQ(door.WaitForEnd(), 1) << door.Transcript();
  EXPECT_EQ(Printable(MaskStamps(board.Read("data/msgs/0001.msg"))), Printable(StandardTelegram));
  EXPECT_EQ(Printable(MessageFile()), Printable(StandardMessages));
}

TEST_F(NotifyTest, ACleanRunSendsNothingUnlessEveryRunIsAskedFor) {
  MakeSynchronetData();
  std::vector<ListedUser> users = StandardUsers();
  users[1].phone = "555-0124";  // Jane Doe's number is her own
  board.WriteUserList(users);
  for (const char* every_run : {"OFF", "ON"}) {
    SCOPED_TRACE(every_run);
    fs::remove(board.PathOf("data/msgs/0002.msg"));
    DoorProcess door(
        Notifying("synchronet:" + board.PathOf("data") + ":2", {std::string("MIRABEX_NOTIFY_ALL=") + every_run}));
    EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
    if (std::string_view(every_run) == "OFF") {
      EXPECT_FALSE(board.Exists("data/msgs/0002.msg"));
    } else {
      const std::vector<std::string> report = Lines(MaskStamps(Unwrapped(board.Read("data/msgs/0002.msg"))));
      ASSERT_EQ(report.size(), 6u);
      EXPECT_EQ(report[0], "Mirabex: new user John Smith (#5) on node 1 at HH:MM:SS on MM-DD-YY: no findings");
      EXPECT_EQ(report[4], "No matches for new user John Smith at HH:MM:SS on MM-DD-YY");
    }
    EXPECT_FALSE(board.Exists("data/msgs/0001.msg"));
  }
}

TEST_F(NotifyTest, ANewUserTurnedAwayByAnotherNodeIsReportedCheckedForTheSysopOrNot) {
  MakeSynchronetData();
  const OtherNode other_node(board, "Jane Doe");
  ASSERT_TRUE(other_node.Holds());
  const std::string in_use = "the door was in use on another node by Jane Doe";
  // The number the board gave names him whether the door looked him up or
  // not; the lines past 79 columns break between words.
  const std::pair<const char*, std::string> cases[] = {
      {"skip", "Mirabex: new user John Smith (#5) on node 1 at HH:MM:SS on MM-DD-YY: not checked: " + in_use +
                   "\r\n\r\nJohn Smith - Not checked: " + in_use + " at HH:MM:SS on MM-DD-YY\r\n\r\n"},
      {"check",
       "Mirabex: new user John Smith (#5) on node 1 at HH:MM:SS on MM-DD-YY: 1 finding; turned away: " + in_use +
           "\r\n\r\nChecked New User John Smith at HH:MM:SS on MM-DD-YY\r\nJohn Smith - Checked for "
           "the sysop only: " +
           in_use + "\r\nJohn Smith - Duplicate Phone Number New User#2 & User#5\r\n\r\n"},
  };
  for (const auto& [busy, report] : cases) {
    SCOPED_TRACE(busy);
    fs::remove(board.PathOf("data/msgs/0001.msg"));
    DoorProcess door(Notifying("synchronet:" + board.PathOf("data"),
                               {std::string("MIRABEX_BUSY=") + busy, "MIRABEX_USER_NUMBER=5"}));
    ASSERT_TRUE(door.CallerWaitsFor("Hit RETURN to continue :")) << door.Transcript();
    // Sent while the caller reads the in-use notice, before his RETURN.
    const auto sent = [&] { return MaskStamps(Unwrapped(board.Read("data/msgs/0001.msg"))); };
    for (int i = 0; i < 20000 && sent() != report; ++i) ::usleep(1000);
    EXPECT_EQ(Printable(sent()), Printable(report));
    door.CallerSends("\r");
    EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
    EXPECT_EQ(Printable(sent()), Printable(report));
    for (const std::string& line : Lines(board.Read("data/msgs/0001.msg"))) EXPECT_LE(line.size(), 79u) << line;
  }
}

TEST_F(NotifyTest, TwoTelegramsWaitingStandApartAndNoLinePassesColumn79) {
  MakeSynchronetData();
  {
    const OtherNode other_node(board, "Jane Doe");
    ASSERT_TRUE(other_node.Holds());
    DoorProcess door(Notifying("synchronet:" + board.PathOf("data"), {"MIRABEX_USER_NUMBER=5"}));
    ASSERT_TRUE(door.CallerWaitsFor("Hit RETURN to continue :")) << door.Transcript();
    door.CallerSends("\r");
    EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  }
  DoorProcess door(Notifying("synchronet:" + board.PathOf("data")));
  EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
  const std::string telegrams = MaskStamps(Unwrapped(board.Read("data/msgs/0001.msg")));
  const std::size_t second =
      telegrams.find("Mirabex: new user John Smith (#5) on node 1 at HH:MM:SS on MM-DD-YY: 1 finding");
  ASSERT_NE(second, std::string::npos) << Printable(telegrams);
  EXPECT_TRUE(telegrams.substr(0, second).ends_with("MM-DD-YY\r\n\r\n")) << Printable(telegrams);
  EXPECT_FALSE(telegrams.substr(0, second).ends_with("\r\n\r\n\r\n")) << Printable(telegrams);
  for (const std::string& line : Lines(board.Read("data/msgs/0001.msg"))) EXPECT_LE(line.size(), 79u) << line;
}

TEST_F(NotifyTest, AFailedDeliveryIsOneDoorLogLineAndABadTargetOneMore) {
  // No msgs directory: the board is not what the setting says.
  DoorProcess door(Notifying("fidonet:1/2;synchronet:" + board.PathOf("nodata")));
  RunStandard(door);
  const std::vector<std::string> lines = NotifyLines();
  ASSERT_EQ(lines.size(), 2u) << board.Read("MIRABEX.LOG");
  EXPECT_EQ(lines[1], "notify synchronet:" + board.PathOf("nodata") + " failed: " + board.PathOf("nodata") +
                          "/msgs/0001.msg: No such file or directory");
  EXPECT_EQ(lines[0], "Setting MIRABEX_NOTIFY=fidonet:1/2;synchronet:" + board.PathOf("nodata") +
                          ": \"fidonet:1/2\": unknown kind \"fidonet\" (kinds: synchronet, envy, wwiv, command); that "
                          "target is left out");
  EXPECT_FALSE(board.Exists("nodata"));
}

// --- Envy ------------------------------------------------------------------

struct JournalMode {
  const char* Name;
  bool ReaderHoldsToTheEnd;  // a WAL reader never stands in a writer's way
};
// GoogleTest finds this by argument type and prints the mode's name in its messages instead of the
// struct's raw bytes.
void PrintTo(const JournalMode& mode, std::ostream* out) { *out << mode.Name; }

class EnvyNotifyTest : public NotifyTest, public ::testing::WithParamInterface<JournalMode> {
 protected:
  static void Exec(sqlite3* db, const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(db);
  }
  // Envy's own door.sys for John Smith (5): line 35 the board's `sysop
  // name`, line 36 the login.
  void WriteEnvyDoorSys() {
    std::vector<std::string> door_sys =
        Lines(TempDir::Read(std::string(MIRABEX_SOURCE_DIR) + "/tests/kit/session/data/envy/door.sys"));
    ASSERT_GE(door_sys.size(), 36u);
    door_sys[9] = "John Smith";
    door_sys[25] = "5";
    door_sys[34] = "Sam Keller";
    door_sys[35] = "jsmith";
    std::string written;
    for (const std::string& line : door_sys) written += line + "\r\n";
    fs::create_directories(board.PathOf("tmp/1"));
    board.Write("tmp/1/door.sys", written);
  }
  static std::string Text(sqlite3* db, const char* sql) {
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &row, nullptr);
    std::string text =
        sqlite3_step(row) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(row, 0)) : "";
    sqlite3_finalize(row);
    return text;
  }
  static int Unread(sqlite3* db, const char* login) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM email WHERE recipient=? AND seen=\"0\"", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, login, -1, SQLITE_TRANSIENT);
    const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
  }
};

TEST_P(EnvyNotifyTest, OneUnreadMailForTheSysopWhileAnotherConnectionReads) {
  fs::create_directories(board.PathOf("data"));
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(board.PathOf("data/email.sqlite3").c_str(), &reader), SQLITE_OK);
  Exec(reader, std::string("PRAGMA journal_mode=") + GetParam().Name);
  Exec(reader,
       "CREATE TABLE email(id INTEGER PRIMARY KEY, sender TEXT COLLATE NOCASE, recipient TEXT COLLATE NOCASE, "
       "subject TEXT, body TEXT, date INTEGER, seen INTEGER)");
  Exec(reader,
       "INSERT INTO email (sender, recipient, subject, body, date, seen) VALUES('Deckard', 'sam keller', "
       "'hello', 'hi', 1, 1)");
  // The board's mail reader in the middle of a read transaction.
  Exec(reader, "BEGIN");
  ASSERT_EQ(Unread(reader, "Sam Keller"), 0);

  ASSERT_NO_FATAL_FAILURE(WriteEnvyDoorSys());
  DoorProcess door(Notifying("envy:" + board.PathOf("data"), {"QU_DROPFILE=tmp/1/door.sys"}));
  ASSERT_TRUE(door.CallerWaitsFor("Press any key to return to BBS")) << door.Transcript();
  if (!GetParam().ReaderHoldsToTheEnd) Exec(reader, "COMMIT");
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  if (GetParam().ReaderHoldsToTheEnd) Exec(reader, "COMMIT");

  EXPECT_EQ(Unread(reader, "Sam Keller"), 1);
  sqlite3_stmt* row = nullptr;
  sqlite3_prepare_v2(reader, "SELECT sender, subject, body, date FROM email WHERE seen=0", -1, &row, nullptr);
  ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)), "Mirabex");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(row, 1)), "New user John Smith (#5): 1 finding");
  // Lines end in CR alone, as Envy's reader splits them.
  std::string body = StandardReport;
  for (std::size_t at = body.find("\r\n"); at != std::string::npos; at = body.find("\r\n", at)) body.erase(at + 1, 1);
  EXPECT_EQ(Printable(MaskStamps(reinterpret_cast<const char*>(sqlite3_column_text(row, 2)))), Printable(body));
  EXPECT_NEAR(static_cast<double>(sqlite3_column_int64(row, 3)), static_cast<double>(std::time(nullptr)), 600);
  sqlite3_finalize(row);
  sqlite3_close(reader);
  EXPECT_TRUE(NotifyLines().empty());
}

// A new user the door did not check is named the same way, by the login
// and the number the drop file gives, and the mail goes to the same sysop.
TEST_P(EnvyNotifyTest, ANewUserTurnedAwayIsNamedByLoginRealNameAndNumber) {
  fs::create_directories(board.PathOf("data"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(board.PathOf("data/email.sqlite3").c_str(), &db), SQLITE_OK);
  Exec(db, std::string("PRAGMA journal_mode=") + GetParam().Name);
  Exec(db,
       "CREATE TABLE email(id INTEGER PRIMARY KEY, sender TEXT COLLATE NOCASE, recipient TEXT COLLATE NOCASE, "
       "subject TEXT, body TEXT, date INTEGER, seen INTEGER)");
  ASSERT_NO_FATAL_FAILURE(WriteEnvyDoorSys());
  const OtherNode other_node(board, "Jane Doe");
  ASSERT_TRUE(other_node.Holds());
  DoorProcess door(Notifying("envy:" + board.PathOf("data"), {"QU_DROPFILE=tmp/1/door.sys"}));
  ASSERT_TRUE(door.CallerWaitsFor("Hit RETURN to continue :")) << door.Transcript();
  door.CallerSends("\r");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(Unread(db, "sam keller"), 1);
  EXPECT_EQ(Text(db, "SELECT subject FROM email"),
            "New user jsmith (John Smith, #5): not checked: the door was in use on another node by Jane Doe");
  EXPECT_EQ(Text(db, "SELECT body FROM email").find('\n'), std::string::npos);
  sqlite3_close(db);
  EXPECT_TRUE(NotifyLines().empty());
}

INSTANTIATE_TEST_SUITE_P(JournalModes, EnvyNotifyTest,
                         ::testing::Values(JournalMode{"DELETE", false}, JournalMode{"WAL", true}),
                         [](const ::testing::TestParamInfo<JournalMode>& info) { return info.param.Name; });

// --- The sysop's program ---------------------------------------------------

TEST_F(NotifyTest, TheProgramGetsTheReportAndTheFactsAndItsEndIsLogged) {
  const std::string path = Script("tell.sh",
                                  "cat > report.txt\n"
                                  "echo \"$MIRABEX_NEW_USER|$MIRABEX_NEW_USER_NUMBER|$MIRABEX_NODE|"
                                  "$MIRABEX_FINDINGS|$MIRABEX_OUTCOME\" > facts.txt\n"
                                  "echo 'said to standard output'\n");
  DoorProcess door(Notifying("command:" + path));
  RunStandard(door);
  // The script writes to a relative path and the file turns up in the board's directory, so that
  // is where the program runs.
  EXPECT_EQ(Printable(MaskStamps(board.Read("report.txt"))), Printable(StandardReport));
  EXPECT_EQ(board.Read("facts.txt"), "John Smith|5|1|1|1 finding\n");
  EXPECT_EQ(NotifyLines(), std::vector<std::string>{"notify command:" + path + " exit 0"});
  EXPECT_EQ(door.Local().find("said to standard output"), std::string::npos);
}

// A new user the door looked for and did not find has no number the run
// knows: the board's number named another user (or none), as the message
// file says, so the report names none.
TEST_F(NotifyTest, ANewUserNotInTheBaseHasNoNumberInTheReport) {
  const std::string path = Script("tell.sh",
                                  "cat > report.txt\n"
                                  "echo \"$MIRABEX_NEW_USER|$MIRABEX_NEW_USER_NUMBER|$MIRABEX_OUTCOME\" > facts.txt\n");
  board.WriteDropFile({.first = "PRIS", .last = "STRATTON"});
  DoorProcess door(Notifying("command:" + path, {"MIRABEX_USER_NUMBER=2"}));
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  ASSERT_NE(door.Caller().find("Um.. you're not in the userfile"), std::string::npos) << door.Transcript();
  EXPECT_EQ(board.Read("facts.txt"), "Pris Stratton||not checked: not in the user list .\\user.lst\n");
  const std::string report = board.Read("report.txt");
  EXPECT_EQ(report.substr(0, report.find(" on node ")), "Mirabex: new user Pris Stratton") << report;
}

TEST_F(NotifyTest, AProgramThatFailsIsLoggedWithItsStatusAndFirstErrorLine) {
  const std::string path = Script("tell.sh", "echo 'no mail today' >&2\necho more >&2\nexit 4\n");
  DoorProcess door(Notifying("command:" + path));
  RunStandard(door);
  // Just the first line of the error output is logged: "more" does not appear.
  EXPECT_EQ(NotifyLines(), std::vector<std::string>{"notify command:" + path + " exit 4: no mail today"});
}

TEST_F(NotifyTest, AProgramThatHangsIsKilledWhenTheDoorCanWaitNoLonger) {
  // exec replaces the shell with sleep under the same process id, so pid.txt names the very
  // process that has to be gone at the end.
  const std::string path = Script("tell.sh", "echo $$ > pid.txt\nexec sleep 60\n");
  DoorProcess door(Notifying("command:" + path));
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  door.CallerSends(" ");
  // Once the end's line is in the door log, the door waits for the program;
  // the board's SIGTERM ends that wait at once and keeps the exit code.
  for (int i = 0; i < 20000 && board.Read("MIRABEX.LOG").find("Normal Exit") == std::string::npos; ++i) ::usleep(1000);
  door.Signal(SIGTERM);
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(NotifyLines(), std::vector<std::string>{"notify command:" + path +
                                                    " killed: the door was told to end before it was done"});
  const pid_t program = std::stoi(board.Read("pid.txt"));
  // Signal 0 sends nothing and merely asks whether the process exists; ESRCH means it does not. A
  // killed process nobody had waited for would still be found.
  EXPECT_TRUE(::kill(program, 0) != 0 && errno == ESRCH);
  EXPECT_EQ(Printable(MaskRows(door.Caller())), Printable(StandardCaller));
}

TEST_F(NotifyTest, NothingTheProgramLeftRunningOutlivesTheDoor) {
  const std::string path = Script("tell.sh",
                                  "setsid sleep 60 &\necho $! > daemon.txt\n"
                                  "(sleep 60 & echo $! > orphan.txt)\n");
  DoorProcess door(Notifying("command:" + path));
  RunStandard(door);
  EXPECT_EQ(NotifyLines(), std::vector<std::string>{"notify command:" + path + " exit 0"});
  for (const char* file : {"daemon.txt", "orphan.txt"}) {
    const pid_t left = std::stoi(board.Read(file));
    EXPECT_TRUE(::kill(left, 0) != 0 && errno == ESRCH) << file;
  }
}

// --- ENiGMA ----------------------------------------------------------------

class EnigmaScriptTest : public NotifyTest {
 protected:
  void SetUp() override {
    // Skipping in SetUp leaves the function here and keeps the test body from running.
    if (::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "node not found: the ENiGMA script is not run";
    fs::create_directories(board.PathOf("enigma"));
    fs::copy_file(std::string(MIRABEX_SOURCE_DIR) + "/tests/e2e/data/enigma/oputil.js",
                  board.PathOf("enigma/oputil.js"));
  }
  // Hides NotifyTest::Script, so in these tests the name is the path of the example script and not
  // the helper that writes one.
  const std::string Script = std::string(MIRABEX_SOURCE_DIR) + "/examples/notify/enigma_post.js";
};

TEST_F(EnigmaScriptTest, TheReportIsPostedAsJsonIntoTheArea) {
  board.WriteDropFile({.first = "J\x94RG", .last = "SMITH"});
  std::vector<ListedUser> users = StandardUsers();
  users.back().name = users.back().real_name = "J\x94rg Smith";
  board.WriteUserList(users);
  // As the guide has it: everything as arguments of the door, which ENiGMA fills in.
  DoorProcess door({.directory = board.Dir(),
                    .arguments = {"1", "MIRABEX_NOTIFY=command:" + Script,
                                  "MIRABEX_ENIGMA_DIR=" + board.PathOf("enigma"), "MIRABEX_ENIGMA_TO=sam"}});
  EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
  EXPECT_EQ(NotifyLines(), std::vector<std::string>{"notify command:" + Script + " exit 0"});
  const std::string posted = MaskStamps(board.Read("enigma/posted.json"));
  EXPECT_EQ(posted,
            "{\"to\":\"sam\",\"from\":\"Mirabex\",\"subject\":\"new user J\xC3\xB6rg Smith (#5) on node 1 at "
            "HH:MM:SS on MM-DD-YY: 2 findings\",\"body\":\"Mirabex: new user J\xC3\xB6rg Smith (#5) on node 1 at "
            "HH:MM:SS on MM-DD-YY: 2 findings\\n\\nChecked New User J\xC3\xB6rg Smith at HH:MM:SS on MM-DD-YY\\n"
            "J\xC3\xB6rg Smith - Duplicate Phone Number New User#2 & User#5\\n"
            "J\xC3\xB6rg Smith - Illegal Charactors in Username.\\n\",\"areaTag\":\"private_mail\"}");
}

// On ENiGMA½'s own base the report is the board's UTF-8: posted as it is,
// the names encoded once.
TEST_F(EnigmaScriptTest, TheBoardsUtf8NamesArePostedOnceEncoded) {
  const std::string zoe = "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m";
  fixture::MakeEnigmaBase(board.PathOf("user.sqlite3"), {{1, "sam", "Sam", "Keller", "Los Angeles"},
                                                         {2, "zoe1", "Zo\xC3\xAB", "\xC3\x85ngstr\xC3\xB6m", "Oslo"},
                                                         {5, "zoe", "ZO\xC3\x8B", "\xC3\x85NGSTR\xC3\x96M", "Oslo"}});
  board.Write("DOOR.SYS", EnigmaDoorSys(zoe, "zoe", 5));
  DoorProcess door({.directory = board.Dir(),
                    .arguments = {"1", "QU_DROPFILE=DOOR.SYS", "MIRABEX_USERS=enigma:user.sqlite3",
                                  "MIRABEX_NOTIFY=command:" + Script, "MIRABEX_ENIGMA_DIR=" + board.PathOf("enigma"),
                                  "MIRABEX_ENIGMA_TO=sam"}});
  ASSERT_TRUE(door.CallerWaitsFor("Press any key to return to ")) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(NotifyLines(), std::vector<std::string>{"notify command:" + Script + " exit 0"});
  const std::string posted = board.Read("enigma/posted.json");
  EXPECT_NE(posted.find("\\n" + zoe + " - Duplicate REAL Name New User#2 & User#5\\n"), std::string::npos) << posted;
  EXPECT_EQ(posted.find("\xE2\x94\x9C"), std::string::npos) << posted;  // no "├" of a byte taken for code page 437
}

// The script's settings are the door's: kept in mirabex.ini, they reach
// the program all the same.
TEST_F(EnigmaScriptTest, ItsSettingsFromMirabexIniReachTheProgram) {
  board.Write("mirabex.ini", "MIRABEX_ENIGMA_TO=sam\nMIRABEX_ENIGMA_DIR=" + board.PathOf("enigma") + "\n");
  DoorProcess door(Notifying("command:" + Script));
  RunStandard(door);
  EXPECT_EQ(NotifyLines(), std::vector<std::string>{"notify command:" + Script + " exit 0"});
  EXPECT_NE(board.Read("enigma/posted.json").find("{\"to\":\"sam\","), std::string::npos);
}

// oputil.js exits 0 when it posts nothing; what it says on standard error
// makes the post a failure all the same.
TEST_F(EnigmaScriptTest, WhatOputilRefusesIsTheScriptsFailureWithItsFirstLine) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"MIRABEX_ENIGMA_TO=sam", "MIRABEX_ENIGMA_AREA=local_sysop"},
       "exit 1: oputil.js mb post: Area \"local_sysop\" does not exist"},
      {{"MIRABEX_ENIGMA_TO=Sysop"}, "exit 1: oputil.js mb post: User \"Sysop\" does not exist."},
      {{"MIRABEX_ENIGMA_TO=sam", "MIRABEX_ENIGMA_AREA=broken_area"},
       "exit 1: oputil.js mb post: oputil: no such message area: broken_area"},
      {{}, "exit 2: MIRABEX_ENIGMA_TO is not set (the sysop's login, whom the mail is for)"},
  };
  for (const auto& [settings, line] : cases) {
    SCOPED_TRACE(line);
    fs::remove(board.PathOf("MIRABEX.LOG"));
    fs::remove(board.PathOf(Board::MessageFile));
    std::vector<std::string> environment = settings;
    environment.push_back("MIRABEX_ENIGMA_DIR=" + board.PathOf("enigma"));
    DoorProcess door(Notifying("command:" + Script, environment));
    RunStandard(door);
    EXPECT_EQ(NotifyLines(), std::vector<std::string>{"notify command:" + Script + " " + line});
    EXPECT_FALSE(board.Exists("enigma/posted.json"));
  }
}

}  // namespace
