// Where the drop file is: QU_DROPDIR and QU_DROPFILE, as boards on Linux
// need them (a directory per node, the board's own name for the file).
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "kit/session/drop_files.h"
#include "kit/session/drop_place.h"
#include "kit/session/session_state.h"
#include "platform/console/console.h"
#include "platform/dos/paths.h"
#include "platform/dos/settings.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/support/fresh_session.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Dorinfo(const std::string& first, const std::string& last) {
  std::string text;
  for (const std::string& line : {std::string("NODE BOARD"), std::string("SAM"), std::string("KELLER"),
                                  std::string("COM1"), std::string("38400 BAUD,N,8,1"), std::string("0"), first, last,
                                  std::string("Springfield"), std::string("1"), std::string("20"), std::string("45")}) {
    text += line + "\r\n";
  }
  return text;
}

// A GAP/PCBoard DOOR.SYS of 21 lines, the caller on line 10.
std::string GapDoorSys(const std::string& name) {
  std::string text;
  for (int n = 1; n <= 21; ++n) {
    // The colon in "COM1:" makes the reader choose the GAP style. Lines that do not matter hold
    // "0", which is a valid number wherever one is expected.
    std::string line = n == 1 ? "COM1:" : n == 10 ? name : n == 19 ? "30" : "0";
    text += line + "\r\n";
  }
  return text;
}

// Every test starts with a readable drop file of "Stale Caller" in the working directory. A lookup
// that ignored the setting would therefore succeed with the wrong name, and the name is what the
// tests check.
class DropPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"QU_DROPDIR", "QU_DROPFILE", "RA", "QUICK", "SBBSNODE"}) unsetenv(name);
    dos::ReloadDriveMap();
    FreshSession();
    // Problems are kept outside the session, so FreshSession does not clear them; left over from
    // another test they would spoil the checks for an empty list.
    dos::ResetSettingProblemsForTest();
    Session.UseExitInfo = false;
    // The stale file of an earlier call in the door's own directory.
    TempDir::Write("dorinfo1.def", Dorinfo("STALE", "CALLER"));
    std::filesystem::create_directories("nodes/2");
  }
  void TearDown() override {
    for (const char* name : {"QU_DROPDIR", "QU_DROPFILE", "SBBSNODE"}) unsetenv(name);
  }

  // The node is fixed at 2, yet DORINFO1.DEF is the name looked for unless QU_DROPFILE gives
  // another, since a fresh session has ForceDorinfo1 on. The result is empty when GetDorinfo
  // returned normally.
  static std::optional<int> Read(std::string_view path = "") {
    try {
      GetDorinfo("2", path);
    } catch (const proc::ProcessEnd& end) {
      return end.code;
    }
    return std::nullopt;
  }

  TempDir dir_;
};

// The setting has no closing slash, so the reader adds a backslash of its own, giving the mixed
// path "nodes/2\exitinfo.bbs".
TEST_F(DropPlace, TheDropDirectoryHoldsDorinfo1) {
  TempDir::Write("nodes/2/DORINFO1.DEF", Dorinfo("JANE", "DOE"));
  setenv("QU_DROPDIR", "nodes/2", 1);
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Session.UserName, "Jane Doe");
  EXPECT_EQ(Session.ExitInfoPath, "nodes/2\\exitinfo.bbs");
  EXPECT_TRUE(dos::TakeSettingProblems().empty());
}

// Synchronet's node directory (SBBSNODE, with its slash) holds the drop
// file when neither setting names its place; without the file there, the
// door's own directory is read as before.
TEST_F(DropPlace, SynchronetsNodeDirectoryWhenNoSettingNamesThePlace) {
  setenv("SBBSNODE", "nodes/2/", 1);
  // SBBSNODE is set but its directory is still empty, and this is not an error: the file in the
  // working directory is read.
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Session.UserName, "Stale Caller");
  TempDir::Write("nodes/2/DORINFO1.DEF", Dorinfo("JANE", "DOE"));
  // The reset turns the EXITINFO step back on, so it has to be switched off again before every
  // further read.
  FreshSession();
  Session.UseExitInfo = false;
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Session.UserName, "Jane Doe");
  std::filesystem::create_directories("nodes/3");
  TempDir::Write("nodes/3/DORINFO1.DEF", Dorinfo("JOHN", "ROE"));
  // Both directories now hold a DORINFO1.DEF, so "John Roe" shows that QU_DROPDIR wins over
  // SBBSNODE.
  setenv("QU_DROPDIR", "nodes/3", 1);
  FreshSession();
  Session.UseExitInfo = false;
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Session.UserName, "John Roe");
  EXPECT_TRUE(dos::TakeSettingProblems().empty());
}

// The setting points to a directory that does not exist. The read still succeeds, so it cannot
// have been consulted ahead of the path argument.
TEST_F(DropPlace, ADirectoryTheDoorNamesItselfComesBeforeTheSetting) {
  TempDir::Write("nodes/2/DORINFO1.DEF", Dorinfo("JANE", "DOE"));
  setenv("QU_DROPDIR", "nodes/9", 1);
  ASSERT_EQ(Read("nodes\\2"), std::nullopt);
  EXPECT_EQ(Session.UserName, "Jane Doe");
}

// UseDoorSys decides which name is looked for inside the directory, so the stale dorinfo1.def is
// passed over. The closing slash on the setting is accepted too.
TEST_F(DropPlace, DoorSysComesFromTheDropDirectoryWhenTheDoorReadsIt) {
  TempDir::Write("nodes/2/DOOR.SYS", GapDoorSys("JOHN SMITH"));
  setenv("QU_DROPDIR", "nodes/2/", 1);
  Session.UseDoorSys = true;
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Session.UserName, "John Smith");
}

// The board's name for the file decides how it is read.
struct GivenFile {
  std::string written;  // where the board writes it
  std::string setting;  // QU_DROPFILE
  // Chooses both the bytes that are written and the board name that is expected. It is not passed
  // on to the session.
  bool door_sys;
};

// Inherits the stale file and the cleared variables from DropPlace, so each parameter runs in its
// own directory with a fresh session.
class GivenDropFileTest : public DropPlace, public ::testing::WithParamInterface<GivenFile> {};

// UseDoorSys is left alone on purpose of the check: the choice between the two parsers has to come
// from the name in QU_DROPFILE.
TEST_P(GivenDropFileTest, IsReadUnderTheBoardsName) {
  const GivenFile& c = GetParam();
  TempDir::Write(c.written, c.door_sys ? GapDoorSys("ROY BATTY") : Dorinfo("ROY", "BATTY"));
  setenv("QU_DROPFILE", c.setting.c_str(), 1);
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Session.UserName, "Roy Batty");
  EXPECT_EQ(Session.BbsName, c.door_sys ? "BBS" : "NODE BOARD");
  EXPECT_TRUE(dos::TakeSettingProblems().empty());
}

// The second and fourth cases differ from the written name in case, and the second also uses
// backslashes. A name other than door.sys, such as caller.drop, is read as a DORINFO.
INSTANTIATE_TEST_SUITE_P(Names, GivenDropFileTest,
                         ::testing::Values(GivenFile{"nodes/2/DORINFO2.DEF", "nodes/2/DORINFO2.DEF", false},
                                           GivenFile{"nodes/2/dorinfo1.def", "NODES\\2\\DORINFO1.DEF", false},
                                           GivenFile{"nodes/2/door.sys", "nodes/2/door.sys", true},
                                           GivenFile{"nodes/2/DOOR.SYS", "nodes/2/door.SYS", true},
                                           GivenFile{"caller.drop", "caller.drop", false}));

// EXITINFO.BBS is sought in the directory part of the setting, which keeps its own slash; hence no
// backslash here, unlike the path built from QU_DROPDIR.
TEST_F(DropPlace, ExitInfoIsLookedForBesideTheGivenFile) {
  TempDir::Write("nodes/2/DORINFO2.DEF", Dorinfo("ROY", "BATTY"));
  setenv("QU_DROPFILE", "nodes/2/DORINFO2.DEF", 1);
  Session.UseExitInfo = true;
  // No EXITINFO.BBS there: the reader's code for it.
  EXPECT_EQ(Read(), 5);
  EXPECT_EQ(Session.ExitInfoPath, "nodes/2/exitinfo.bbs");
}

// A given file that is missing does not fall back to the stale one in the working directory. The
// read ends with the usual code 4, and one problem names the setting, its value, the system's
// reason and that code.
TEST_F(DropPlace, AMissingGivenFileIsNamedAndEndsAsAMissingDropFile) {
  setenv("QU_DROPFILE", "nodes/2/DORINFO2.DEF", 1);
  EXPECT_EQ(Read(), 4);
  const auto problems = dos::TakeSettingProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(dos::ProblemLine(problems[0]),
            "Setting QU_DROPFILE=nodes/2/DORINFO2.DEF: No such file or directory; the door ends with exit code 4");
}

// With neither setting nor SBBSNODE, the file that the other tests treat as stale is the right
// one.
TEST_F(DropPlace, UnsetTheWorkingDirectoryHoldsTheDropFile) {
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Session.UserName, "Stale Caller");
  EXPECT_EQ(Session.ExitInfoPath, "exitinfo.bbs");
}

// Only the last component counts, after a slash of either kind, and case is ignored. A directory
// called door.sys therefore does not make its contents a DOOR.SYS. DirectoryPart keeps the closing
// slash or drive colon, so a file name can be appended directly, and it is empty for a bare name.
TEST(DropPlaceNames, DoorSysByItsLastComponent) {
  EXPECT_TRUE(IsDoorSysName("door.sys"));
  EXPECT_TRUE(IsDoorSysName("C:\\BBS\\NODE1\\DOOR.SYS"));
  EXPECT_TRUE(IsDoorSysName("/srv/bbs/node1/Door.Sys"));
  EXPECT_FALSE(IsDoorSysName("door32.sys"));
  EXPECT_FALSE(IsDoorSysName("door.sys/DORINFO1.DEF"));
  EXPECT_EQ(DirectoryPart("drop/node1/DORINFO1.DEF"), "drop/node1/");
  EXPECT_EQ(DirectoryPart("C:DORINFO1.DEF"), "C:");
  EXPECT_EQ(DirectoryPart("DORINFO1.DEF"), "");
}

}  // namespace
