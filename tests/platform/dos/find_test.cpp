/*
 * Covers DOS file searching in two layers: the wildcard matcher alone on plain strings, then
 * FindFirst on a real directory. The fixture fills a temporary directory with a plain, a read-only
 * and a hidden file, a folder and a FIFO, so that the attribute mask has something to let through
 * or hold back. Patterns are written in DOS style, while found names are expected in the case they
 * have on disk.
 */
#include "platform/dos/find.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/dos/errors.h"
#include "tests/platform/dos/drive_env.h"
#include "tests/support/temp_dir.h"

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(WildcardMatch, DosRules) {
  const MatchCase cases[] = {
      {"*.*", "ANYTHING.TXT", true},
      {"*.*", "NOEXT", true},
      {"*.*", ".hidden", true},
      {"*", "file.txt", true},
      {"RAXIT1.*", "RAXIT1", true},
      {"RAXIT1.*", "raxit1.bat", true},
      {"RAXIT1.*", "RAXIT12.BAT", false},
      {"*.BBS", "exitinfo.bbs", true},
      {"*.BBS", "exitinfo.bak", false},
      {"USER?.MSG", "user1.msg", true},
      {"USER?.MSG", "USER12.MSG", false},
      {"USER??.MSG", "USER1.MSG", true},
      {"DORINFO?.DEF", "DORINFO.DEF", true},
      {"FILE", "file", true},
      {"FILE", "FILE.TXT", false},
      {"FILE.", "FILE", true},
      {"F*E.T?T", "FaaaE.TxT", true},
      {"A.B", "a.b.c", false},
      {"A?*", "A", true},
      {"A*?B", "AB", false},
      {"*A*B", "xAyBzB", true},
      {"*A*B", "xAyBz", false},
      {"?A", "A", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(dos::WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
  }
}

// Many stars before a part that never matches: each name is looked at in
// one pass, not once for every way the stars could share it out (which
// takes longer than the test may run).
TEST(WildcardMatch, ManyStarsTakeOnePass) {
  const std::string stars(40, '*');
  const std::string name(80, 'a');
  // No "zz" occurs among the 80 letters, so a matcher that backtracked through all 40 stars would
  // try a huge number of splits before giving up.
  EXPECT_FALSE(dos::WildcardMatch(stars + "zz", name));
  EXPECT_TRUE(dos::WildcardMatch(stars + "a", name));
  // The same load on both sides of the dot, since name and extension each have their own stars.
  EXPECT_FALSE(dos::WildcardMatch(stars + "zz." + stars + "zz", name + "." + name));
  EXPECT_TRUE(dos::WildcardMatch(stars + "?", name));
}

class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TempDir::Write("plain.txt", "12345");
    TempDir::Write("locked.txt", "abc");
    chmod("locked.txt", 0444);
    TempDir::Write(".hidden", "hhhhhhh");
    mkdir("folder", 0777);
    mkfifo("pipe", 0666);
  }
  // Built before env_, so the drive map is reloaded once the temporary directory is in place.
  TempDir dir_;
  DriveEnv env_;
};

struct SearchCase {
  const char* pattern;
  std::uint8_t mask;
  int result;
  const char* name;  // the entry found
  std::uint8_t attributes;
};

TEST_F(FindTest, AttributeMasks) {
  // Mask 32 leaves out hidden, system and directory entries; 63 sets all six attribute bits and
  // admits them. Ordinary files are found even with mask 0, and read-only is reported without
  // being asked for. Where several entries fit, the first in name order is expected: P* gives pipe
  // before plain.txt under 63. A plain name that is absent gives FileNotFound, a wildcard without
  // a match NoMoreFiles, and a missing directory PathNotFound.
  const SearchCase cases[] = {
      {"PLAIN.TXT", 32, 0, "plain.txt", dos::AttrArchive},
      {"PLAIN.TXT", 0, 0, "plain.txt", dos::AttrArchive},
      {"LOCKED.TXT", 32, 0, "locked.txt", dos::AttrArchive | dos::AttrReadOnly},
      {".HIDDEN", 32, dos::FileNotFound, "", 0},
      {".HIDDEN", 63, 0, ".hidden", dos::AttrArchive | dos::AttrHidden},
      {".HIDDEN", dos::AttrHidden, 0, ".hidden", dos::AttrArchive | dos::AttrHidden},
      {"FOLDER", 32, dos::FileNotFound, "", 0},
      {"FOLDER", 63, 0, "folder", dos::AttrDirectory},
      {"FOLDER", dos::AttrDirectory, 0, "folder", dos::AttrDirectory},
      {"PIPE", 32, dos::FileNotFound, "", 0},
      {"PIPE", 63, 0, "pipe", dos::AttrSystem},
      {"MISSING", 63, dos::FileNotFound, "", 0},
      {"NODIR\\X", 63, dos::PathNotFound, "", 0},
      {"NODIR\\*.*", 63, dos::PathNotFound, "", 0},
      {"*.*", 63, 0, ".hidden", dos::AttrArchive | dos::AttrHidden},
      {"*.*", 32, 0, "locked.txt", dos::AttrArchive | dos::AttrReadOnly},
      {"*.*", dos::AttrDirectory, 0, "folder", dos::AttrDirectory},
      {"P*", 32, 0, "plain.txt", dos::AttrArchive},
      {"P*", 63, 0, "pipe", dos::AttrSystem},
      {"*.XYZ", 63, dos::NoMoreFiles, "", 0},
      {"*.TXT", 32, 0, "locked.txt", dos::AttrArchive | dos::AttrReadOnly},
  };
  for (const SearchCase& c : cases) {
    dos::FoundEntry found;
    EXPECT_EQ(dos::FindFirst(c.pattern, c.mask, found), c.result) << c.pattern << " mask " << int(c.mask);
    // The empty name and zero attributes in the failing rows are fillers, not expectations.
    if (c.result != 0) continue;
    EXPECT_EQ(found.name, c.name) << c.pattern << " mask " << int(c.mask);
    EXPECT_EQ(found.attributes, c.attributes) << c.pattern << " mask " << int(c.mask);
  }
}

TEST_F(FindTest, SizeAndDirectoryPart) {
  dos::FoundEntry found;
  ASSERT_EQ(dos::FindFirst("plain.txt", 32, found), 0);
  EXPECT_EQ(found.size, 5u);
  TempDir::Write("folder/INNER.DAT", "xy");
  ASSERT_EQ(dos::FindFirst("FOLDER\\inner.*", 32, found), 0);
  EXPECT_EQ(found.name, "INNER.DAT");
  EXPECT_EQ(found.size, 2u);
  ASSERT_EQ(dos::FindFirst("FOLDER", 63, found), 0);
  EXPECT_EQ(found.size, 0u);
  // The default map puts C: at the host's root, so a host path behind "C:" is a valid DOS name.
  std::string absolute = "C:" + dir_.Path() + "/FOLDER/INNER.DAT";
  EXPECT_EQ(dos::FindFirst(absolute, 32, found), 0);
}

TEST_F(FindTest, ReadOnlyHoldsForRoot) {
  dos::FoundEntry found;
  ASSERT_EQ(dos::FindFirst("locked.txt", 63, found), 0);
  // Root may write to the file despite mode 0444, so the attribute has to come from the permission
  // bits and not from trying for write access.
  EXPECT_NE(found.attributes & dos::AttrReadOnly, 0);
}

TEST_F(FindTest, SocketIsASystemEntry) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The relative name keeps the address within the small sun_path array however long the temporary
  // directory's path is.
  std::strcpy(address.sun_path, "sock");
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  dos::FoundEntry found;
  EXPECT_EQ(dos::FindFirst("SOCK", 32, found), dos::FileNotFound);
  EXPECT_EQ(dos::FindFirst("SOCK", dos::AttrSystem, found), 0);
  close(fd);
}

}  // namespace
