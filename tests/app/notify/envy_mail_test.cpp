// The Envy mail: one unread row the board's own query counts, also while
// another connection reads the base; a base that is missing or busy is a
// reason, never a new file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/notify/envy_mail.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The board's own table.
constexpr const char* EnvySchema =
    "CREATE TABLE email(id INTEGER PRIMARY KEY, sender TEXT COLLATE NOCASE, recipient TEXT COLLATE NOCASE, "
    "subject TEXT, body TEXT, date INTEGER, seen INTEGER)";

// The fixture's own connection plays the board: it creates the table, holds locks and counts the
// mail, while SendEnvyMail is given only a path and so has to open the base for itself.
class EnvyMailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open("email.sqlite3", &db_), SQLITE_OK);
    Exec(EnvySchema);
  }
  void TearDown() override { sqlite3_close(db_); }

  // A failing ASSERT leaves only this function, so the calling test goes on after it.
  void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

  // The board's count of unread mail.
  int Unread(const char* recipient) {
    sqlite3_stmt* statement = nullptr;
    // SQLite reads the double-quoted "0" as a string when no column has that name, and compares it
    // as a number because seen is an INTEGER column.
    sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM email WHERE recipient=? AND seen=\"0\"", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, recipient, -1, SQLITE_TRANSIENT);
    // Starting at -1 keeps a query that failed from passing as a count of 0.
    int count = -1;
    if (sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return count;
  }

  std::string Column(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    std::string text;
    if (sqlite3_step(statement) == SQLITE_ROW) {
      // The value is taken as bytes with its length, so CRs and UTF-8 sequences are compared
      // exactly as they were stored.
      text.assign(reinterpret_cast<const char*>(sqlite3_column_blob(statement, 0)),
                  static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    }
    sqlite3_finalize(statement);
    return text;
  }

  static EnvyMail Mail() {
    // The byte 94 hex is ö in code page 437. The tests expect it as the UTF-8 pair C3 B6, and the
    // CR LF pairs of the body as single CRs.
    return EnvyMail{"Mirabex", "sysop", "New user J\x94rg (#3): 1 finding", "Mirabex: new user J\x94rg\r\nline\r\n",
                    1797932268};
  }

  TempDir dir_;
  sqlite3* db_ = nullptr;
};

TEST_F(EnvyMailTest, OneUnreadRowForTheLoginCaseBlindInUtf8) {
  EXPECT_EQ(SendEnvyMail(EnvyMailBase(dir_.Path()), Mail()), "");
  // The mail is addressed to sysop and counted for SYSOP; the NOCASE collation of the recipient
  // column makes them equal.
  EXPECT_EQ(Unread("SYSOP"), 1);
  EXPECT_EQ(Column("SELECT sender FROM email"), "Mirabex");
  EXPECT_EQ(Column("SELECT subject FROM email"), "New user J\xC3\xB6rg (#3): 1 finding");
  // Lines end in CR alone, as the board's own mails: its reader splits on CR.
  EXPECT_EQ(Column("SELECT body FROM email"), "Mirabex: new user J\xC3\xB6rg\rline\r");
  EXPECT_EQ(Column("SELECT date FROM email"), "1797932268");
  // The type and the value are joined into one text, so a seen stored as the string 0 would give
  // text0 and fail.
  EXPECT_EQ(Column("SELECT typeof(seen) || seen FROM email"), "integer0");
}

TEST_F(EnvyMailTest, AReaderInWalModeDoesNotStopTheMail) {
  // In WAL mode a reader does not block a writer, which is what lets the mail through while the
  // transaction below is open.
  Exec("PRAGMA journal_mode=WAL");
  // A plain BEGIN takes no lock yet. The count on the next line is what starts the read.
  Exec("BEGIN");
  EXPECT_EQ(Unread("sysop"), 0);  // the read transaction stays open
  EXPECT_EQ(SendEnvyMail("email.sqlite3", Mail(), 50), "");
  // The open transaction goes on seeing the base as it was at its first read, so the new mail can
  // be counted only after this.
  Exec("COMMIT");
  EXPECT_EQ(Unread("sysop"), 1);
}

TEST_F(EnvyMailTest, ABaseHeldLongerThanTheBusyTimeoutIsAReason) {
  Exec("BEGIN EXCLUSIVE");
  // The last argument is the busy timeout in milliseconds, kept short because the lock is not
  // released until the call has returned.
  EXPECT_EQ(SendEnvyMail("email.sqlite3", Mail(), 20), "email.sqlite3: database is locked");
  Exec("COMMIT");
  EXPECT_EQ(Unread("sysop"), 0);
}

// A board that holds its base past one whole wait, but not past the tries
// after it: the mail arrives (one wait alone lost it). Another connection
// keeps the base locked for two of the door's waits.
TEST_F(EnvyMailTest, ABaseHeldPastOneWaitIsTriedAgain) {
  // The lock is taken before the thread starts, so the mail cannot slip in first. It is held for
  // about 200 ms against a timeout of 100 ms, so the first wait has to run out.
  Exec("BEGIN EXCLUSIVE");
  std::thread board([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * 100));
    Exec("COMMIT");
  });
  const std::string failure = SendEnvyMail("email.sqlite3", Mail(), 100);
  // The thread uses db_ for its COMMIT, so it has to be finished before Unread uses the same
  // connection.
  board.join();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(Unread("sysop"), 1);
}

// Many doors mail at once, each with its own connection, while the board
// reads the base: every mail arrives.
TEST_F(EnvyMailTest, AStormOfMailsLosesNone) {
  constexpr int Doors = 16;
  constexpr int MailsEach = 25;
  std::atomic<int> failed{0};
  // Guarded by lock while the threads run. It is read without the lock only after all of them have
  // been joined.
  std::string first_failure;
  std::mutex lock;
  std::vector<std::thread> doors;
  for (int d = 0; d < Doors; ++d) {
    doors.emplace_back([&] {
      for (int m = 0; m < MailsEach; ++m) {
        const std::string failure = SendEnvyMail("email.sqlite3", Mail());
        if (failure.empty()) continue;
        ++failed;
        std::lock_guard<std::mutex> hold(lock);
        if (first_failure.empty()) first_failure = failure;
      }
    });
  }
  // The reads go through db_, which no door thread touches, so they compete for the file only.
  for (int r = 0; r < 200; ++r) Unread("sysop");
  for (std::thread& door : doors) door.join();
  EXPECT_EQ(failed.load(), 0) << first_failure;
  // 16 doors with 25 mails each make 400 rows. The count would also show a mail that was reported
  // as sent but never stored.
  EXPECT_EQ(Unread("sysop"), Doors * MailsEach);
}

// A link as email.sqlite3 is never written through.
TEST_F(EnvyMailTest, ALinkedBaseIsNeverWrittenThrough) {
  fs::create_directory("data");
  // The link points to the fixture's real base, so a mail written through it would show up in the
  // count below.
  fs::create_symlink(dir_.Path() + "/email.sqlite3", "data/email.sqlite3");
  EXPECT_NE(SendEnvyMail(EnvyMailBase("data"), Mail()), "");
  EXPECT_EQ(Unread("sysop"), 0);
}

TEST_F(EnvyMailTest, AMissingBaseIsNeverCreatedAndABaseWithoutTheTableIsAReason) {
  EXPECT_NE(SendEnvyMail("nothere.sqlite3", Mail()).find("nothere.sqlite3: "), std::string::npos);
  // SQLite creates a missing file when it is opened in the default way, as the fixture does, so
  // the sender has to rule that out.
  EXPECT_FALSE(fs::exists("nothere.sqlite3"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open("other.sqlite3", &other), SQLITE_OK);
  sqlite3_exec(other, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(SendEnvyMail("other.sqlite3", Mail()), "other.sqlite3: no such table: email");
}

TEST(EnvyMailWords, EveryLineEndOfTheBodyIsACrAlone) {
  TempDir dir;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open("email.sqlite3", &db), SQLITE_OK);
  sqlite3_exec(db, EnvySchema, nullptr, nullptr, nullptr);
  // The body mixes all the line ends: CR LF after a, LF after b, CR after c and two CR LF pairs
  // after d. Each end becomes one CR, so the blank line before e survives as two CRs in a row.
  EnvyMail mail{"Mirabex", "sysop", "s", "a\r\nb\nc\rd\r\n\r\ne", 1};
  EXPECT_EQ(SendEnvyMail("email.sqlite3", mail), "");
  sqlite3_stmt* row = nullptr;
  sqlite3_prepare_v2(db, "SELECT body FROM email", -1, &row, nullptr);
  ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
  // The text belongs to the statement and is valid only until it is finalized, so the comparison
  // comes first.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)), "a\rb\rc\rd\r\re");
  sqlite3_finalize(row);
  sqlite3_close(db);
}

// The order of preference is the given login, then the name from the drop file, then the fixed
// word sysop, so there is always a recipient.
TEST(EnvyMailWords, TheLoginGivenElseTheDropFilesSysopElseSysop) {
  EXPECT_EQ(EnvyMailRecipient("deckard", "Sam Keller"), "deckard");
  EXPECT_EQ(EnvyMailRecipient("", "Sam Keller"), "Sam Keller");
  EXPECT_EQ(EnvyMailRecipient("", ""), "sysop");
}

TEST(EnvyMailWords, OneSubjectFormForEveryRun) {
  struct Case {
    const char *Login, *RealName, *Number, *Outcome, *Subject;
  };
  // The brackets hold only what adds something: the real name is left out when it equals the
  // login, the number when it is empty, and the brackets themselves when both are missing. Without
  // a login the real name takes its place.
  const Case cases[] = {
      {"roy", "Roy Batty", "5", "1 finding", "New user roy (Roy Batty, #5): 1 finding"},
      {"roy", "Roy Batty", "", "not checked: the door was in use on another node by Zhora",
       "New user roy (Roy Batty): not checked: the door was in use on another node by Zhora"},
      {"Roy Batty", "Roy Batty", "5", "2 findings", "New user Roy Batty (#5): 2 findings"},
      {"", "Roy Batty", "5", "not checked: not in the user list user.lst",
       "New user Roy Batty (#5): not checked: not in the user list user.lst"},
      {"roy", "", "", "1 finding", "New user roy: 1 finding"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EnvyMailSubject(c.Login, c.RealName, c.Number, c.Outcome), c.Subject);
  }
}

}  // namespace
