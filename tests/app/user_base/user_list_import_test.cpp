/*
 * Builds small user bases of several board formats in a temporary directory, runs ImportUserList
 * on them, and checks the list file, the summary counts and the reason text. The tests use names
 * relative to the current directory, so each makes its TempDir before writing or importing
 * anything. Successful imports are checked by decoding the raw bytes at fixed offsets,
 * independently of the program's own list reader. Failed imports are checked by comparing files
 * with their earlier contents and by looking for leftover files.
 */
#include "app/user_base/user_list_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/user_base/board_bases.h"
#include "tests/app/user_base/compared_user.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A record of the list as the test compares it.
using ListRecord = fixture::ComparedUser;

// The list's records, straight from the bytes.
std::vector<ListRecord> Records(const std::string& bytes) {
  // This check does not stop the function, so the loop condition below also has to keep a short
  // last record from being read.
  EXPECT_EQ(bytes.size() % 585, 0u);
  std::vector<ListRecord> records;
  for (std::size_t at = 0; at + 585 <= bytes.size(); at += 585) {
    auto text = [&](std::size_t offset) {
      // The byte at the offset holds the text's length and the text follows it. The cast keeps a
      // length above 127 from turning negative.
      return bytes.substr(at + offset + 1, static_cast<unsigned char>(bytes[at + offset]));
    };
    // The number is stored low byte first: bytes 2 and 1 give 2 + 256 = 258.
    const auto number = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at + 464]) |
                                                  static_cast<unsigned char>(bytes[at + 465]) << 8);
    records.push_back({number, text(0), text(37), text(74), text(219)});
  }
  return records;
}

// Counts what lies beside the base in the current directory. A leftover temporary file would make
// the count 2 and a missing list would make it 0. The entry's name is not checked.
bool OnlyTheList() {
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(".")) entries += entry.path().filename() != "base" ? 1 : 0;
  return entries == 1;
}

TEST(ImportUserList, SynchronetUsersAtTheirNumbers) {
  TempDir dir;
  const std::string long_address(40, 'A');
  // The trailing "1" marks a deleted user. The deleted user 2 becomes a blank record so that Leon
  // keeps number 3, while the deleted user 4, with nobody after it, gets no record at all.
  TempDir::Write("base", fixture::UserTab({
                             {"Roy", "Roy Batty", "1 Tyrell Plaza", "555-0101"},
                             {"Zhora", "Zhora Salome", "3 Snake Pit", "555-0103", "1"},
                             {"Leon", "Leon Kowalski", long_address, "555-0101"},
                             {"Zhora", "Zhora Salome", "3 Snake Pit", "555-0103", "1"},
                         }));
  ImportSummary summary;
  std::string reason;
  ASSERT_TRUE(ImportUserList({UserBaseFormat::Synchronet, "base"}, dir.Path() + "/user.lst", summary, reason))
      << reason;
  EXPECT_EQ(summary.Users, 2u);
  EXPECT_EQ(summary.BlankRecords, 1u);
  EXPECT_EQ(Records(TempDir::Read("user.lst")),
            (std::vector<ListRecord>{{1, "Roy", "Roy Batty", "1 Tyrell Plaza", "555-0101"},
                                     {2, "", "", "", ""},
                                     {3, "Leon", "Leon Kowalski", long_address.substr(0, 30), "555-0101"}}));
  EXPECT_TRUE(OnlyTheList());

  // Read back through the door's own reader.
  std::unique_ptr<UserBase> list = OpenUserBase({UserBaseFormat::UserLst, "user.lst"}, reason);
  // Must end the test on failure, since the reader is dereferenced below.
  ASSERT_NE(list, nullptr) << reason;
  BaseUser user;
  ASSERT_TRUE(list->Next(user));
  EXPECT_EQ(user.Name, "Roy");
  EXPECT_EQ(user.UserNumber, 1);
}

TEST(ImportUserList, EnvyAndEnigmaGapsBecomeBlankRecords) {
  // Numbers 1 and 3 are missing on purpose. User 4 overfills its fields: the login of 40 letters
  // is cut to 36, and the real name is cut after joining, 20 + 1 space + 15 = 36.
  const std::vector<fixture::BoardUser> users = {
      {2, "replicant", "Roy", "Batty", "Off-world"},
      {4, std::string(40, 'L'), std::string(20, 'F'), std::string(20, 'S'), ""},
  };
  const std::vector<ListRecord> expected = {
      {1, "", "", "", ""},
      {2, "replicant", "Roy Batty", "", ""},
      {3, "", "", "", ""},
      {4, std::string(36, 'L'), std::string(20, 'F') + " " + std::string(15, 'S'), "", ""},
  };
  for (UserBaseFormat format : {UserBaseFormat::Envy, UserBaseFormat::Enigma}) {
    // A fresh directory for each format, so neither the base nor the list of the previous round is
    // still there.
    TempDir dir;
    if (format == UserBaseFormat::Envy)
      fixture::MakeEnvyBase("base", users);
    else
      fixture::MakeEnigmaBase("base", users);
    ImportSummary summary;
    std::string reason;
    ASSERT_TRUE(ImportUserList({format, "base"}, "user.lst", summary, reason)) << reason;
    EXPECT_EQ(Records(TempDir::Read("user.lst")), expected) << FormatName(format);
    EXPECT_EQ(summary.Users, 2u);
    EXPECT_EQ(summary.BlankRecords, 2u);
    EXPECT_FALSE(summary.Fields.Phone);
    EXPECT_FALSE(summary.Fields.Address);
  }
}

TEST(ImportUserList, TheNewListReplacesTheOldOneWithItsPermissions) {
  TempDir dir;
  TempDir::Write("base", fixture::UserTab({{"Roy", "Roy Batty", "", ""}}));
  // Three records long, so that the single new record also shows that nothing of the old list
  // remains behind it.
  TempDir::Write("user.lst", std::string(585 * 3, 'x'));
  ASSERT_EQ(chmod("user.lst", 0640), 0);
  ImportSummary summary;
  std::string reason;
  ASSERT_TRUE(ImportUserList({UserBaseFormat::Synchronet, "base"}, "user.lst", summary, reason)) << reason;
  EXPECT_EQ(TempDir::Read("user.lst").size(), 585u);
  struct stat st {};
  ASSERT_EQ(stat("user.lst", &st), 0);
  // The mask drops the file type bits and leaves the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(OnlyTheList());
}

TEST(ImportUserList, AFailedImportLeavesTheOldListAsItWas) {
  TempDir dir;
  const std::string old_list = std::string(585, 'o');
  TempDir::Write("user.lst", old_list);
  // 40000 does not fit the record's signed 16-bit number, whose largest value is 32767. The valid
  // user before it means the import fails with one good user already in the base.
  fixture::MakeEnvyBase("base", {{1, "ok", "A", "B", ""}, {40000, "toolarge", "C", "D", ""}});
  ImportSummary summary;
  std::string reason;
  EXPECT_FALSE(ImportUserList({UserBaseFormat::Envy, "base"}, "user.lst", summary, reason));
  EXPECT_NE(reason.find("40000"), std::string::npos) << reason;
  EXPECT_EQ(TempDir::Read("user.lst"), old_list);
  EXPECT_TRUE(OnlyTheList());

  // Here the base itself cannot be opened, and the old list must survive that as well.
  EXPECT_FALSE(ImportUserList({UserBaseFormat::Synchronet, "missing.tab"}, "user.lst", summary, reason));
  EXPECT_EQ(TempDir::Read("user.lst"), old_list);
  EXPECT_TRUE(OnlyTheList());
}

// WWIV keeps its users in a file called user.lst too: an import run in its
// data directory, or one that names the base itself as the list, never puts
// a list in the place of the board's base.
TEST(ImportUserList, TheBoardsOwnBaseIsNeverReplacedByTheList) {
  TempDir dir;
  const std::string wwiv = fixture::WwivUserLst({{"SYSOP SAM", "Sam Sysop", "555-000-1111", "1 Main Street"}});
  TempDir::Write("user.lst", wwiv);
  fixture::MakeEnvyBase("users.sqlite3", {{1, "ok", "A", "B", ""}});
  const std::string envy = TempDir::Read("users.sqlite3");
  ImportSummary summary;
  std::string reason;
  EXPECT_FALSE(ImportUserList({UserBaseFormat::Wwiv, "user.lst"}, "user.lst", summary, reason));
  EXPECT_EQ(reason, "user.lst is the user base the list is made from: the import does not replace it");
  // The same file under its absolute path: a different spelling must not get past the refusal.
  EXPECT_FALSE(ImportUserList({UserBaseFormat::Wwiv, "user.lst"}, dir.Path() + "/user.lst", summary, reason));
  EXPECT_FALSE(ImportUserList({UserBaseFormat::Envy, "users.sqlite3"}, "users.sqlite3", summary, reason));
  // Nor a list made from another base over WWIV's.
  EXPECT_FALSE(ImportUserList({UserBaseFormat::Envy, "users.sqlite3"}, "user.lst", summary, reason));
  EXPECT_EQ(reason, "user.lst is WWIV's user base (1024-byte records): the import does not replace it");
  // Comparing inside EXPECT_TRUE keeps a failure from printing the binary contents of both files.
  EXPECT_TRUE(TempDir::Read("user.lst") == wwiv) << "WWIV's base was replaced";
  EXPECT_TRUE(TempDir::Read("users.sqlite3") == envy) << "Envy's base was replaced";
}

// A list that cannot be written says at which step and leaves no
// temporary file behind.
TEST(ImportUserList, AFailedWriteNamesItsStep) {
  TempDir dir;
  fixture::MakeEnvyBase("base", {{1, "ok", "A", "B", ""}});
  ImportSummary summary;
  std::string reason;
  EXPECT_FALSE(ImportUserList({UserBaseFormat::Envy, "base"}, dir.Path() + "/nothere/user.lst", summary, reason));
  // Finding the text at position 0 means the reason starts with it. The temporary file is named
  // after the list, in the list's own directory, and the rest of its name is left open here.
  EXPECT_EQ(reason.rfind("cannot create " + dir.Path() + "/nothere/.user.lst.", 0), 0u) << reason;
  EXPECT_TRUE(reason.ends_with(": No such file or directory")) << reason;

  // A directory under the list's name lets the temporary file be created and written, so the
  // rename is the step that fails.
  fs::create_directory("user.lst");
  EXPECT_FALSE(ImportUserList({UserBaseFormat::Envy, "base"}, dir.Path() + "/user.lst", summary, reason));
  EXPECT_EQ(reason, "cannot rename the new list to " + dir.Path() + "/user.lst: Is a directory");
  // The one entry counted here is the directory user.lst itself.
  EXPECT_TRUE(OnlyTheList()) << "the temporary file is gone";
}

}  // namespace
