#include "app/user_base/user_base.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "app/user_base/database_text.h"
#include "app/user_base/sqlite_user_query.h"
#include "app/user_base/wwiv_base.h"
#include "app/user_base/wwiv_record.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/app/user_base/board_bases.h"
#include "tests/app/user_base/compared_user.h"
#include "tests/support/fake_clock.h"
#include "tests/support/process_end.h"
#include "tests/support/temp_dir.h"

namespace {

using fixture::BoardUser;
using fixture::SynchronetUser;

// A user as the test compares it, owning its texts.
using ReadUser = fixture::ComparedUser;

// The texts are copied before Next fills the same BaseUser again. False ends the loop whether the
// users ran out or the reading failed, and the caller has to look at Fault to tell which.
std::vector<ReadUser> ReadAll(UserBase& base) {
  std::vector<ReadUser> users;
  BaseUser user;
  while (base.Next(user))
    users.push_back({user.UserNumber, std::string(user.Name), std::string(user.RealName), std::string(user.Address),
                     std::string(user.Phone)});
  return users;
}

// Insists on an empty Fault after the last user. A base that does not open is reported with
// ADD_FAILURE and gives an empty list, because the ASSERT macros cannot be used in a function that
// returns a value.
std::vector<ReadUser> ReadAll(UserBaseFormat format, const std::string& path) {
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase({format, path}, reason);
  if (!base) {
    ADD_FAILURE() << "cannot open: " << reason;
    return {};
  }
  std::vector<ReadUser> users = ReadAll(*base);
  EXPECT_EQ(base->Fault(), "");
  return users;
}

// --- The setting -------------------------------------------------------------

TEST(UserBaseSetting, FormatAndPath) {
  struct Case {
    const char* Value;
    bool Valid;
    UserBaseFormat Format;
    const char* Path;
  };
  const Case cases[] = {
      {"synchronet:/sbbs/data/user/user.tab", true, UserBaseFormat::Synchronet, "/sbbs/data/user/user.tab"},
      {"Envy:data/users.sqlite3", true, UserBaseFormat::Envy, "data/users.sqlite3"},
      {"enigma:db/user.sqlite3", true, UserBaseFormat::Enigma, "db/user.sqlite3"},
      {"userlst:C:\\RA\\USER.LST", true, UserBaseFormat::UserLst, "C:\\RA\\USER.LST"},
      {"envy:", false, {}, ""},
      {"WWIV:/bbs/data/user.lst", true, UserBaseFormat::Wwiv, "/bbs/data/user.lst"},
      {"wwiv:", false, {}, ""},
      {"pcboard:/bbs/users", false, {}, ""},
      {"/sbbs/data/user/user.tab", false, {}, ""},
      {"", false, {}, ""},
  };
  for (const Case& c : cases) {
    UserBaseSource source;
    std::string reason;
    ASSERT_EQ(ParseUserBaseSetting(c.Value, source, reason), c.Valid) << c.Value;
    if (!c.Valid) {
      EXPECT_NE(reason, "") << c.Value;
      continue;
    }
    EXPECT_EQ(source.Format, c.Format) << c.Value;
    EXPECT_EQ(source.Path, c.Path) << c.Value;
  }
}

TEST(UserBaseSetting, UnsetIsTheConfiguredUserList) {
  // The variable may be set where the tests are run, and it belongs to the whole process, so it is
  // cleared first and again at the end.
  unsetenv("MIRABEX_USERS");
  UserBaseSource source;
  std::string reason;
  ASSERT_TRUE(UserBaseFromEnvironment("C:\\RA\\USER.LST", source, reason));
  EXPECT_EQ(source.Format, UserBaseFormat::UserLst);
  EXPECT_EQ(source.Path, "C:\\RA\\USER.LST");

  setenv("MIRABEX_USERS", "synchronet:user.tab", 1);
  ASSERT_TRUE(UserBaseFromEnvironment("C:\\RA\\USER.LST", source, reason));
  EXPECT_EQ(source.Format, UserBaseFormat::Synchronet);
  EXPECT_EQ(source.Path, "user.tab");
  // A value that is set but wrong is an error; it does not fall back to the configured list.
  setenv("MIRABEX_USERS", "synchronet", 1);
  EXPECT_FALSE(UserBaseFromEnvironment("C:\\RA\\USER.LST", source, reason));
  unsetenv("MIRABEX_USERS");
}

TEST(UserBaseFields, EnvyAndEnigmaKeepNoPhoneAndNoAddressButTheEmail) {
  for (UserBaseFormat format : {UserBaseFormat::Envy, UserBaseFormat::Enigma}) {
    EXPECT_FALSE(FieldsKept(format).Phone) << FormatName(format);
    EXPECT_FALSE(FieldsKept(format).Address) << FormatName(format);
    EXPECT_TRUE(FieldsKept(format).Email) << FormatName(format);
    EXPECT_FALSE(FieldsKept(format).Ip) << FormatName(format);
  }
  for (UserBaseFormat format : {UserBaseFormat::UserLst, UserBaseFormat::Synchronet, UserBaseFormat::Wwiv}) {
    EXPECT_TRUE(FieldsKept(format).Phone) << FormatName(format);
    EXPECT_TRUE(FieldsKept(format).Address) << FormatName(format);
  }
}

// --- user.lst ----------------------------------------------------------------

std::string UserLstRecord(const std::string& name, const std::string& real, const std::string& address,
                          const std::string& phone, std::int16_t number) {
  // Each text has its length in the byte before it, and the number is 16 bits, low byte first.
  // "Pat N" stores 5 at offset 0 and its letters at 1 to 5; number -2 is 0xFFFE, stored as FE at
  // 464 and FF at 465.
  std::string r(585, '\0');
  // Replacing as many bytes as are put in keeps the record at 585. Nothing checks the room: a name
  // over 36 bytes would run into the real name at 37.
  auto put = [&r](std::size_t offset, const std::string& text) {
    r[offset] = static_cast<char>(text.size());
    r.replace(offset + 1, text.size(), text);
  };
  put(0, name);
  put(37, real);
  put(74, address);
  put(219, phone);
  r[464] = static_cast<char>(number & 0xFF);
  r[465] = static_cast<char>((number >> 8) & 0xFF);
  return r;
}

TEST(UserLstBase, RecordsInFileOrder) {
  TempDir dir;
  TempDir::Write("user.lst", UserLstRecord("Pat N", "Pat Newcomer", "1 Main St", "555-1234", 1) +
                                 UserLstRecord("", "", "", "", -2) +
                                 UserLstRecord("J\x8E"
                                               "rg",
                                               "J\x8E"
                                               "rg M",
                                               "", "", 3));
  // The list is written as user.lst and asked for as USER.LST, so the name must be found in
  // another case. The record with number -2 and no texts still comes through, and the code page
  // 437 bytes arrive unchanged.
  EXPECT_EQ(ReadAll(UserBaseFormat::UserLst, "USER.LST"),
            (std::vector<ReadUser>{{1, "Pat N", "Pat Newcomer", "1 Main St", "555-1234"},
                                   {-2, "", "", "", ""},
                                   {3,
                                    "J\x8E"
                                    "rg",
                                    "J\x8E"
                                    "rg M",
                                    "", ""}}));
}

TEST(UserLstBase, AListThatCannotBeOpenedIsNamed) {
  TempDir dir;
  std::string reason;
  EXPECT_EQ(OpenUserBase({UserBaseFormat::UserLst, "user.lst"}, reason), nullptr);
  EXPECT_NE(reason.find("user.lst"), std::string::npos) << reason;
}

// --- Synchronet, live --------------------------------------------------------

// Users 1 to 6 as the board keeps them while a caller registers: user 3 is
// deleted, user 5's line is being rewritten (zeros where its fields were)
// and user 7 is being added (its line not yet whole).
std::string BoardUserTab() {
  std::string tab = fixture::UserTab({
      {"Roy", "Roy Batty", "1 Tyrell Plaza", "555-0101"},
      {"Pris", "Pris Stratton", "9 Sebastian Way", "555-0102"},
      {"Zhora", "Zhora Salome", "3 Snake Pit", "555-0103", "1"},
      {"Leon", "Leon Kowalski", "1 Tyrell Plaza", "555-0101", "4"},
      {"Rachael", "Rachael Tyrell", "", "", "0"},
      {"Deckard", "Rick Deckard", "", "555-0199"},
  });
  // User 5's line starts at byte 4000, after four lines of 1000. Zeros go from 4010 to 4989, which
  // leaves its first ten bytes and its LF in place, so the line still has the right length and
  // ending.
  std::fill(tab.begin() + 4 * 1000 + 10, tab.begin() + 4 * 1000 + 990, '\0');
  tab += fixture::UserTabLine(7, {"Gaff", "Gaff", "", ""}).substr(0, 300);
  return tab;
}

TEST(SynchronetBase, UserTabLiveSkipsDeletedAndHalfWrittenUsers) {
  TempDir dir;
  TempDir::Write("user.tab", BoardUserTab());
  // Skipped lines still count: Deckard is user 6 though only three users are given before him.
  // Leon's misc is 4, which leaves bit 0 clear, so he is not deleted.
  EXPECT_EQ(ReadAll(UserBaseFormat::Synchronet, dir.Path() + "/user.tab"),
            (std::vector<ReadUser>{{1, "Roy", "Roy Batty", "1 Tyrell Plaza", "555-0101"},
                                   {2, "Pris", "Pris Stratton", "9 Sebastian Way", "555-0102"},
                                   {4, "Leon", "Leon Kowalski", "1 Tyrell Plaza", "555-0101"},
                                   {6, "Deckard", "Rick Deckard", "", "555-0199"}}));
}

TEST(SynchronetBase, ManyBlocksGiveEveryUserByPosition) {
  TempDir dir;
  std::vector<SynchronetUser> users;
  // A thousand lines make a file of 1,000,000 bytes. A line lost or read twice where one block
  // meets the next would shift what follows, so the loop below compares each user with its
  // position: index 0 must be user 1.
  for (int i = 1; i <= 1000; ++i) users.push_back({"User " + std::to_string(i), "Real " + std::to_string(i), "", ""});
  TempDir::Write("user.tab", fixture::UserTab(users));
  const std::vector<ReadUser> read = ReadAll(UserBaseFormat::Synchronet, "user.tab");
  ASSERT_EQ(read.size(), 1000u);
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].Number, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(read[i].Name, "User " + std::to_string(i + 1));
  }
}

TEST(SynchronetBase, UserDatLiveSkipsDeletedAndCutRecords) {
  TempDir dir;
  // The record parser is given no number, so a user's number is its place in the file: Zhora's
  // deleted record is 2, the zeros are 3 and Leon is 4. The last record has 500 of its 834 bytes.
  std::string dat = fixture::UserDatRecord({"Roy", "Roy Batty", "1 Tyrell Plaza", "555-0101"}) +
                    fixture::UserDatRecord({"Zhora", "Zhora Salome", "3 Snake Pit", "555-0103", "1"}) +
                    std::string(834, '\0') +
                    fixture::UserDatRecord({"Leon", "Leon Kowalski", "1 Tyrell Plaza", "555-0101"}) +
                    fixture::UserDatRecord({"Gaff", "Gaff", "", ""}).substr(0, 500);
  TempDir::Write("USER.DAT", dat);
  EXPECT_EQ(ReadAll(UserBaseFormat::Synchronet, "USER.DAT"),
            (std::vector<ReadUser>{{1, "Roy", "Roy Batty", "1 Tyrell Plaza", "555-0101"},
                                   {4, "Leon", "Leon Kowalski", "1 Tyrell Plaza", "555-0101"}}));
}

TEST(SynchronetBase, AnEmptyOrMissingFile) {
  TempDir dir;
  // An empty file is a base without users, read with no fault; a missing one is refused on
  // opening, with the system's own wording.
  TempDir::Write("user.tab", "");
  EXPECT_EQ(ReadAll(UserBaseFormat::Synchronet, "user.tab"), std::vector<ReadUser>{});
  std::string reason;
  EXPECT_EQ(OpenUserBase({UserBaseFormat::Synchronet, dir.Path() + "/missing.tab"}, reason), nullptr);
  EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;
}

// --- WWIV, live ---------------------------------------------------------------

// The base a WWIV 5.9 board wrote: the sysop and two callers, who share a
// real name, each last on from loopback.
TEST(WwivBase, TheBoardsOwnBase) {
  TempDir dir;
  std::filesystem::copy_file(std::string(MIRABEX_SOURCE_DIR) + "/tests/app/user_base/data/wwiv/user.lst", "user.lst");
  EXPECT_EQ(ReadAll(UserBaseFormat::Wwiv, "user.lst"),
            (std::vector<ReadUser>{{1, "SYSOP SAM", "Sam Sysop", "1 Main Street", "555-000-1111"},
                                   {2, "DECKARD", "Rick Deckard", "12 Spinner Way", "555-123-4567"},
                                   {3, "BLADE RUNNER", "Rick Deckard", "7 Tyrell Plaza", "555-222-3333"}}));
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase({UserBaseFormat::Wwiv, "user.lst"}, reason);
  ASSERT_NE(base, nullptr) << reason;
  BaseUser user;
  ASSERT_TRUE(base->Next(user));
  ASSERT_TRUE(base->Next(user));
  EXPECT_EQ(user.Email, "rick@example.com");
  EXPECT_EQ(user.Ip, "127.0.0.1");
  EXPECT_EQ(user.Location, "Los Angeles");
}

// Deleted users keep their data and are passed over; so are empty slots
// and a record the board has not yet written whole. The numbers are the
// records' places, across blocks.
TEST(WwivBase, DeletedUsersEmptySlotsAndACutRecord) {
  TempDir dir;
  std::vector<fixture::WwivUser> users = {
      {"ROY", "Roy Batty", "555-0101", "1 Tyrell Plaza", "roy@example.com", fixture::WwivIpv4(10, 0, 0, 7)},
      {"ZHORA", "Zhora Salome", "555-0103", "3 Snake Pit", "", "", true},
      {},
      {"LEON", "Leon Kowalski", "555-0101", "", "",
       std::string("\x20\x01\x0d\xb8", 4) + std::string(11, '\0') + "\x01"},
  };
  for (int i = 5; i <= 140; ++i) users.push_back({"USER " + std::to_string(i), "", "", ""});
  TempDir::Write("user.lst", fixture::WwivUserLst(users) + fixture::WwivRecord({"GAFF", "Gaff"}).substr(0, 600));
  const std::vector<ReadUser> read = ReadAll(UserBaseFormat::Wwiv, "user.lst");
  ASSERT_EQ(read.size(), 138u);
  EXPECT_EQ(read[0], (ReadUser{1, "ROY", "Roy Batty", "1 Tyrell Plaza", "555-0101"}));
  EXPECT_EQ(read[1], (ReadUser{4, "LEON", "Leon Kowalski", "", "555-0101"}));
  for (std::size_t i = 2; i < read.size(); ++i) EXPECT_EQ(read[i].Number, static_cast<std::int32_t>(i + 3));

  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase({UserBaseFormat::Wwiv, "user.lst"}, reason);
  ASSERT_NE(base, nullptr) << reason;
  BaseUser user;
  ASSERT_TRUE(base->Next(user));
  EXPECT_EQ(user.Ip, "10.0.0.7");
  ASSERT_TRUE(base->Next(user));
  EXPECT_EQ(user.Ip, "2001:db8::1");
  ASSERT_TRUE(base->Next(user));
  EXPECT_EQ(user.Ip, "");  // none yet, as while the board's new-user program runs
}

// A user.lst of 585-byte records named as wwiv: is refused, never read as
// false users; an empty file is a base without users.
TEST(WwivBase, AFileWhoseFirstRecordIsNotEmptyIsNoWwivBase) {
  TempDir dir;
  TempDir::Write("user.lst", UserLstRecord("Pat N", "Pat Newcomer", "1 Main St", "555-1234", 1) +
                                 UserLstRecord("Roy", "Roy Batty", "", "", 2));
  std::string reason;
  EXPECT_EQ(OpenUserBase({UserBaseFormat::Wwiv, "user.lst"}, reason), nullptr);
  EXPECT_EQ(reason, "user.lst is not WWIV's user.lst: its first 1024 bytes are not all zeros");
  TempDir::Write("empty.lst", "");
  EXPECT_EQ(ReadAll(UserBaseFormat::Wwiv, "empty.lst"), std::vector<ReadUser>{});
}

TEST(WwivBase, WwivsUserListIsToldByItsShape) {
  const std::string zeros(1024, '\0');
  const std::string user = fixture::WwivRecord({"ROY", "Roy Batty"});
  struct Case {
    std::string File;
    bool Wwiv;
  };
  const Case cases[] = {
      {zeros + user + user, true},
      {zeros, true},                         // a board without users yet
      {zeros + user.substr(0, 585), false},  // not a whole number of records
      {user + zeros, false},                 // record 0 is not empty
      {UserLstRecord("Pat N", "Pat Newcomer", "1 Main St", "555-1234", 1) + std::string(1024 - 585, '\0'), false},
      {std::string(2048 - 1, '\0') + "\x01", true},
      {"", false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    EXPECT_EQ(IsWwivUserList(c.File, c.File.size()), c.Wwiv) << c.File.size();
    TempDir::Write("user.lst", c.File);
    EXPECT_EQ(IsWwivUserListFile(dir.Path() + "/user.lst"), c.Wwiv) << c.File.size();
  }
  EXPECT_FALSE(IsWwivUserListFile(dir.Path() + "/missing.lst"));
  EXPECT_FALSE(IsWwivUserListFile("/dev/zero"));
}

// --- Envy and ENiGMA, live -----------------------------------------------------

const std::vector<BoardUser> BoardUsers = {
    {1, "sysop", "Eldon", "Tyrell", "Los Angeles"},
    {2, "replicant", "Roy", "Batty", "Off-world"},
    {5, "Pris", "Pris", "", "Los Angeles"},
    {9, "Zo\xC3\xAB", "Zo\xC3\xAB", "Fran\xC3\xA7oise \xE2\x82\xAC", "Paris"},
};

// What both databases must give for BoardUsers. First and last name are joined with one blank, and
// Pris, who has no last name, gets no blank at the end. The UTF-8 pair C3 AB becomes 0x89, and the
// euro sign, which code page 437 lacks, becomes '?'. The numbers are the ids, gaps included.
const std::vector<ReadUser> BoardUsersRead = {
    {1, "sysop", "Eldon Tyrell", "", ""},
    {2, "replicant", "Roy Batty", "", ""},
    {5, "Pris", "Pris", "", ""},
    {9, "Zo\x89", "Zo\x89 Fran\x87oise ?", "", ""},
};

TEST(EnvyBase, LoginAndFullName) {
  TempDir dir;
  fixture::MakeEnvyBase("users.sqlite3", BoardUsers);
  EXPECT_EQ(ReadAll(UserBaseFormat::Envy, "users.sqlite3"), BoardUsersRead);
}

// The base Envy wrote itself: seven users, the real name in details.
TEST(EnvyBase, TheBoardsOwnBase) {
  TempDir dir;
  // The copy keeps the test from opening the base in the source tree. MIRABEX_SOURCE_DIR has to be
  // absolute, since the working directory is now the temporary one.
  std::filesystem::copy_file(std::string(MIRABEX_SOURCE_DIR) + "/tests/app/user_base/data/envy/users.sqlite3",
                             "users.sqlite3");
  EXPECT_EQ(ReadAll(UserBaseFormat::Envy, "users.sqlite3"),
            (std::vector<ReadUser>{{1, "Roy Batty", "Roy Batty", "", ""},
                                   {2, "Deckard", "Rick Deckard", "", ""},
                                   {3, "Pris", "Pris Stratton", "", ""},
                                   {4, "Leon Kowalski", "Leon Kowalski", "", ""},
                                   {5, "Rachael Tyrell", "Rachael Tyrell", "", ""},
                                   {6, "Gaff Origami", "Gaff Origami", "", ""},
                                   {7, "Dave Holden", "Dave Holden", "", ""}}));
  // ReadUser holds neither location nor e-mail, so a second pass looks at them; calling Next twice
  // reaches user 2.
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase({UserBaseFormat::Envy, "users.sqlite3"}, reason);
  ASSERT_NE(base, nullptr) << reason;
  BaseUser user;
  ASSERT_TRUE(base->Next(user));
  ASSERT_TRUE(base->Next(user));
  EXPECT_EQ(user.Location, "Los Angeles");
  EXPECT_EQ(user.Email, "deckard@example.org");
}

// Attribute names in another case, a user without a full name, and an
// attribute the door does not read.
TEST(EnvyBase, DetailsAsTheBoardStoresThem) {
  TempDir dir;
  {
    fixture::Database db("users.sqlite3");
    db.Exec(fixture::EnvyUsersTable);
    db.Exec(fixture::EnvyDetailsTable);
    db.Exec("INSERT INTO users VALUES (3, 'replicant', 'x', 'y'), (8, 'guest', 'x', 'y')");
    db.Exec(
        "INSERT INTO details VALUES (3, 'signature', 'Like tears in rain'), (3, 'FullName', 'Roy Batty'), "
        "(3, 'LOCATION', 'Off-world'), (8, 'location', 'Nowhere')");
  }
  // FullName is found in spite of its capitals, the signature leaves no trace, and guest is still
  // a user, with an empty real name.
  EXPECT_EQ(ReadAll(UserBaseFormat::Envy, "users.sqlite3"),
            (std::vector<ReadUser>{{3, "replicant", "Roy Batty", "", ""}, {8, "guest", "", "", ""}}));
}

TEST(EnvyBase, ABaseWithoutTheBoardsTablesCannotBeRead) {
  TempDir dir;
  {
    fixture::Database db("users.sqlite3");
    db.Exec("CREATE TABLE users (id INTEGER PRIMARY KEY, first_name TEXT)");
  }
  std::string reason;
  // The wrong tables have to show on opening, not at the first Next.
  EXPECT_EQ(OpenUserBase({UserBaseFormat::Envy, "users.sqlite3"}, reason), nullptr);
  EXPECT_NE(reason.find("cannot read users.sqlite3"), std::string::npos) << reason;
}

TEST(EnigmaBase, UserNameAndRealNameProperty) {
  TempDir dir;
  std::vector<BoardUser> users = BoardUsers;
  users.push_back({12, "guest", "", "", "Nowhere"});  // no real_name property
  fixture::MakeEnigmaBase("user.sqlite3", users);
  std::vector<ReadUser> expected = BoardUsersRead;
  expected.push_back({12, "guest", "", "", ""});
  EXPECT_EQ(ReadAll(UserBaseFormat::Enigma, "user.sqlite3"), expected);
}

TEST(SqliteBases, WhatIsNoDatabaseCannotBeOpened) {
  TempDir dir;
  TempDir::Write("garbage.sqlite3", std::string(4096, 'x'));
  for (UserBaseFormat format : {UserBaseFormat::Envy, UserBaseFormat::Enigma}) {
    for (const char* path : {"missing.sqlite3", "garbage.sqlite3"}) {
      std::string reason;
      EXPECT_EQ(OpenUserBase({format, path}, reason), nullptr) << FormatName(format) << " " << path;
      EXPECT_NE(reason, "");
    }
    // SQLite's default way of opening creates a missing file, so this checks that asking for a
    // base does not leave one behind.
    EXPECT_FALSE(std::filesystem::exists("missing.sqlite3"));
  }
}

// The base is read in short batches; between two of them the board can
// write at once, with no busy timeout of its own, and the pass goes on.
TEST(SqliteBases, TheBoardWritesBetweenTwoBatches) {
  TempDir dir;
  std::vector<BoardUser> users;
  for (int id = 1; id <= 600; ++id) users.push_back({id, "user" + std::to_string(id), "First", "Last", ""});
  fixture::MakeEnvyBase("users.sqlite3", users);
  fixture::MakeEnigmaBase("user.sqlite3", users);

  for (auto [format, path, insert] :
       {std::tuple{UserBaseFormat::Envy, "users.sqlite3", "INSERT INTO users (id, username) VALUES (601, 'new')"},
        std::tuple{UserBaseFormat::Enigma, "user.sqlite3", "INSERT INTO user (id, user_name) VALUES (601, 'new')"}}) {
    std::string reason;
    std::unique_ptr<UserBase> base = OpenUserBase({format, path}, reason);
    ASSERT_NE(base, nullptr) << reason;
    BaseUser user;
    ASSERT_TRUE(base->Next(user));
    {
      // One user has been taken, so the first batch has been fetched. In SQLite's rollback journal
      // mode an exclusive transaction cannot go through while another connection holds a read
      // open, so this step needs the reader to have let go of the file between batches.
      fixture::Database board(path);
      board.Exec("BEGIN EXCLUSIVE");
      board.Exec(insert);
      board.Exec("COMMIT");
    }
    // The user taken before the write counts as the first. Numbers that only grow show that no
    // batch repeated a user.
    std::int32_t last = user.UserNumber;
    std::size_t count = 1;
    while (base->Next(user)) {
      EXPECT_GT(user.UserNumber, last);
      last = user.UserNumber;
      ++count;
    }
    EXPECT_EQ(base->Fault(), "");
    EXPECT_EQ(count, 601u) << FormatName(format);  // the user added meanwhile is read too
  }
}

// User numbers that are not whole numbers (a table whose id is a text):
// such a row is no user, and the batches stop where they no longer move on,
// with the reason, instead of asking for the same batch for ever.
TEST(SqliteBases, UserNumbersThatAreNoWholeNumbersEndTheRead) {
  TempDir dir;
  {
    fixture::Database db("users.sqlite3");
    // Envy's tables, with an id column of no type.
    db.Exec("CREATE TABLE users(id, username TEXT, password TEXT, salt TEXT)");
    db.Exec(fixture::EnvyDetailsTable);
    db.Exec("BEGIN");
    // A column without a type keeps values as they are given: 3 is an integer, 1.5 a real and 'u0'
    // a text. SQLite sorts numbers before texts, so the order is 1.5, 3 and then the 600 texts.
    db.Exec("INSERT INTO users VALUES (3, 'three', 'x', 'y')");
    db.Exec("INSERT INTO users VALUES (1.5, 'real', 'x', 'y')");
    for (int n = 0; n < 600; ++n) db.Exec("INSERT INTO users VALUES ('u" + std::to_string(n) + "', 'x', 'x', 'y')");
    db.Exec("COMMIT");
  }
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase({UserBaseFormat::Envy, "users.sqlite3"}, reason);
  ASSERT_NE(base, nullptr) << reason;
  // The limit of 2000 in the loop makes a reader that hands out users without end fail the
  // comparison instead of hanging the test.
  std::vector<std::int32_t> numbers;
  BaseUser user;
  while (numbers.size() < 2000 && base->Next(user)) numbers.push_back(user.UserNumber);
  // Row 1.5 is passed over without ending the read, since 3 still comes after it; the fault names
  // 3 as the last user with a whole number.
  EXPECT_EQ(numbers, std::vector<std::int32_t>{3});
  EXPECT_NE(base->Fault().find("user numbers after user 3 are not whole numbers"), std::string::npos) << base->Fault();
}

// An Envy details table with a text column of its own named rowid: the
// page query's rowid is that column, whose texts never move the pages on.
// The read stops with the reason instead of asking for one page for ever.
TEST(SqliteBases, EnvyDetailsThatNeverMoveOnEndTheRead) {
  TempDir dir;
  {
    fixture::Database db("users.sqlite3");
    db.Exec(fixture::EnvyUsersTable);
    db.Exec("CREATE TABLE details(rowid TEXT, uid INTEGER, attrib TEXT, value TEXT)");
    db.Exec("INSERT INTO users (id, username) VALUES (1, 'one')");
    db.Exec("BEGIN");
    for (int n = 0; n < 1100; ++n) db.Exec("INSERT INTO details VALUES ('r', 1, 'fullname', 'x')");
    db.Exec("COMMIT");
  }
  std::string reason;
  EXPECT_EQ(OpenUserBase({UserBaseFormat::Envy, "users.sqlite3"}, reason), nullptr);
  EXPECT_NE(reason.find("its details' row numbers are not whole numbers in order"), std::string::npos) << reason;
}

// A clock whose every reading is a second on: a page query under way
// outlives its time at once.
class RacingClock : public FakeClock {
 public:
  RacingClock() : FakeClock(2026, 1, 2, 3, 4, 5) {}
  std::int64_t SteadyMs() override {
    Advance(1000);
    return FakeClock::SteadyMs();
  }
};

// An endless recursive view as the base's users: a page query never ends
// by itself. It is given up after its time, with the
// reason, and at once at a signal that asks the door to end.
TEST(SqliteBases, APageThatNeverEndsIsGivenUp) {
  TempDir dir;
  constexpr const char* Endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) ";
  {
    fixture::Database db("envy.sqlite3");
    db.Exec(std::string("CREATE VIEW users AS ") + Endless + "SELECT i AS id, 'u' AS username FROM n");
    db.Exec(fixture::EnvyDetailsTable);
    fixture::Database enigma("enigma.sqlite3");
    enigma.Exec(std::string("CREATE VIEW user AS ") + Endless + "SELECT i AS id, 'u' AS user_name FROM n");
    enigma.Exec("CREATE TABLE user_property (user_id INTEGER, prop_name VARCHAR, prop_value VARCHAR)");
  }
  const UserBaseSource sources[] = {{UserBaseFormat::Envy, "envy.sqlite3"}, {UserBaseFormat::Enigma, "enigma.sqlite3"}};
  for (const UserBaseSource& source : sources) {
    SCOPED_TRACE(source.Path);
    {
      RacingClock clock;
      clock.Install();
      std::string reason;
      EXPECT_EQ(OpenUserBase(source, reason), nullptr);
      EXPECT_NE(reason.find("a page of its users took more than 5 seconds"), std::string::npos) << reason;
    }
    for (const int signal_number : {SIGTERM, SIGHUP}) {
      proc::ResetForTest();
      std::raise(signal_number);
      std::string reason;
      EXPECT_EQ(EndOf([&] { OpenUserBase(source, reason); }), signal_number == SIGHUP ? 1 : 255) << reason;
    }
    proc::ResetForTest();
  }
}

// A board that holds its base locked: the wait for it is the door's clock's
// and bounded, and a signal that asks the door to end ends it at once.
// (SQLite's own busy timeout slept through SIGTERM.)
TEST(SqliteBases, ALockedBaseIsWaitedForBoundedAndNotPastASignal) {
  TempDir dir;
  fixture::MakeEnvyBase("users.sqlite3", BoardUsers);
  fixture::Database holder("users.sqlite3");
  holder.Exec("BEGIN EXCLUSIVE");
  holder.Exec("INSERT INTO users (id, username) VALUES (77, 'writing')");
  FakeClock clock(2026, 1, 2, 3, 4, 5);
  clock.Install();
  std::string reason;
  EXPECT_EQ(OpenUserBase({UserBaseFormat::Envy, "users.sqlite3"}, reason), nullptr);
  EXPECT_NE(reason.find("database is locked"), std::string::npos) << reason;
  EXPECT_GE(clock.SteadyMs(), UserBaseBusyTimeoutMs);
  EXPECT_LE(clock.SteadyMs(), UserBaseBusyTimeoutMs + 100);
  proc::ResetForTest();
  std::raise(SIGTERM);
  const int waits = clock.waits;
  EXPECT_EQ(EndOf([&] { OpenUserBase({UserBaseFormat::Envy, "users.sqlite3"}, reason); }), 255);
  EXPECT_EQ(clock.waits, waits);
  proc::ResetForTest();
}

// A long scan (a sparse base of 00h bytes: no user in any block) ends at a
// signal that asks the door to end, between two blocks.
TEST(UserBases, ASignalEndsAScan) {
  TempDir dir;
  for (const std::string& name : {std::string("user.tab"), std::string("USER.LST"), std::string("wwiv.lst")}) {
    TempDir::Write(name, "");
    std::filesystem::resize_file(name, 64 << 20);
  }
  for (const UserBaseSource& source :
       {UserBaseSource{UserBaseFormat::Synchronet, "user.tab"}, UserBaseSource{UserBaseFormat::UserLst, "USER.LST"},
        UserBaseSource{UserBaseFormat::Wwiv, "wwiv.lst"}}) {
    SCOPED_TRACE(source.Path);
    std::string reason;
    std::unique_ptr<UserBase> base = OpenUserBase(source, reason);
    ASSERT_NE(base, nullptr) << reason;
    proc::ResetForTest();
    std::raise(SIGTERM);
    EXPECT_EQ(EndOf([&] {
                while (!base->NextBlock().empty()) {
                }
              }),
              255);
    proc::ResetForTest();
  }
}

// A number given to two users (a table whose id is no key): one of them is
// the user of that number, whichever batch the other falls in.
TEST(SqliteBases, ANumberGivenTwiceIsOneUser) {
  TempDir dir;
  {
    fixture::Database db("user.sqlite3");
    db.Exec("CREATE TABLE user(id, user_name)");
    db.Exec("CREATE TABLE user_property(user_id, prop_name, prop_value)");
    db.Exec("BEGIN");
    for (int n = 1; n <= 300; ++n) db.Exec("INSERT INTO user VALUES (" + std::to_string(n) + ", 'u')");
    db.Exec("INSERT INTO user VALUES (2, 'again')");
    db.Exec("INSERT INTO user VALUES (256, 'again')");
    db.Exec("COMMIT");
  }
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase({UserBaseFormat::Enigma, "user.sqlite3"}, reason);
  ASSERT_NE(base, nullptr) << reason;
  std::vector<std::int32_t> numbers;
  BaseUser user;
  while (numbers.size() < 1000 && base->Next(user)) numbers.push_back(user.UserNumber);
  std::vector<std::int32_t> expected(300);
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(base->Fault(), "");
}

// Random bytes as a Synchronet base: no record is a user's, and the pass
// says so, rather than giving a board without users.
TEST(SynchronetBase, RandomBytesAreNoBase) {
  TempDir dir;
  std::string noise(5000, '\0');
  unsigned seed = 12345;
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  TempDir::Write("user.tab", noise);
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase({UserBaseFormat::Synchronet, "user.tab"}, reason);
  ASSERT_NE(base, nullptr) << reason;
  EXPECT_EQ(ReadAll(*base), std::vector<ReadUser>{});
  EXPECT_EQ(base->Fault(), "none of its 5 records is a Synchronet user's");
}

// A FIFO or a device in a base's place is never waited for or read: the
// base cannot be opened, and the reason says why.
TEST(UserBases, AFifoOrADeviceIsNoBase) {
  TempDir dir;
  ASSERT_EQ(mkfifo("fifo", 0666), 0);
  for (UserBaseFormat format :
       {UserBaseFormat::Synchronet, UserBaseFormat::Envy, UserBaseFormat::Enigma, UserBaseFormat::Wwiv}) {
    for (const std::string& path : {dir.Path() + "/fifo", std::string("/dev/zero")}) {
      SCOPED_TRACE(std::string(FormatName(format)) + " " + path);
      std::string reason;
      EXPECT_EQ(OpenUserBase({format, path}, reason), nullptr);
      EXPECT_EQ(reason, "cannot open " + path + ": not a regular file");
    }
  }
}

// --- Texts from a database ---------------------------------------------------

TEST(DatabaseText, Utf8BecomesCodePage437) {
  struct Case {
    std::string Stored, Read;
  };
  const Case cases[] = {
      {"Roy Batty", "Roy Batty"},
      {"Zo\xC3\xAB", "Zo\x89"},          // ë
      {"\xE2\x96\xA0 Box", "\xFE Box"},  // ■
      {"1 \xE2\x82\xAC", "1 ?"},         // € has no cell
      {"J\x8Erg", "J\x8Erg"},            // already code page 437
      {"\xC3", "\xC3"},                  // a sequence cut off
      {"\xC0\xAF", "\xC0\xAF"},          // an overlong form is no UTF-8
      {"", ""},
  };
  // The three bytes of the euro sign give a single '?'. Texts that are not valid UTF-8 come back
  // byte for byte, including C0 AF, a two-byte spelling of '/' that the standard forbids.
  for (const Case& c : cases) EXPECT_EQ(Cp437FromDatabase(c.Stored), c.Read) << c.Stored;
  EXPECT_EQ(Cp437FromDatabase(std::string(300, 'a')).size(), 255u);
}

}  // namespace
