#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/dos/temp_names.h"
#include "platform/dos/temp_names_testing.h"
#include "tests/platform/dos/drive_env.h"
#include "tests/support/temp_dir.h"

namespace {

// A tool's handler for the signals that stop it: the unplaced files go.
volatile sig_atomic_t stopped = 0;
extern "C" void RemoveAndNote(int) {
  dos::RemoveUnplacedTempFiles();
  stopped = 1;
}
void SendStop() { raise(SIGTERM); }

class ReplaceWholeTest : public ::testing::Test {
 protected:
  TempDir dir_;
  DriveEnv env_;
};

TEST_F(ReplaceWholeTest, ReplacesOrCreatesUnderTheNameThatIsThere) {
  TempDir::Write("EXITINFO.BBS", std::string(476, 'a'));
  chmod("EXITINFO.BBS", 0640);
  // The new content is longer than the old (1493 against 476 bytes), and the name is given in the
  // other case, so a second entry would show in the count below.
  EXPECT_EQ(dos::TryReplaceWhole("exitinfo.bbs", std::string(1493, 'b')), 0);
  EXPECT_EQ(TempDir::Read("EXITINFO.BBS"), std::string(1493, 'b'));
  struct stat st {};
  ASSERT_EQ(stat("EXITINFO.BBS", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";

  EXPECT_EQ(dos::TryReplaceWhole("new.bbs", "x"), 0);
  EXPECT_EQ(TempDir::Read("new.bbs"), "x");
  EXPECT_EQ(TempDir::EntryCount(), 2) << "no temporary file is left behind";
}

TEST_F(ReplaceWholeTest, Refusals) {
  TempDir::Write("LOCKED.BBS", "old");
  chmod("LOCKED.BBS", 0444);
  EXPECT_EQ(dos::TryReplaceWhole("locked.bbs", "new"), dos::AccessDenied);
  EXPECT_EQ(TempDir::Read("LOCKED.BBS"), "old");
  mkdir("folder", 0777);
  EXPECT_EQ(dos::TryReplaceWhole("FOLDER", "new"), dos::AccessDenied);
  EXPECT_EQ(dos::TryReplaceWhole("NODIR\\X.BBS", "x"), dos::PathNotFound);
  // The two entries are LOCKED.BBS and folder.
  EXPECT_EQ(TempDir::EntryCount(), 2);
}

// A signal that stops a tool just as a replacing file's temporary file has
// been made still finds its name, and the file goes with the tool. (The
// name was noted only after the file was made, and a signal between the
// two left the file behind.)
TEST_F(ReplaceWholeTest, AStopSignalAsTheTemporaryFileIsMadeTakesItAway) {
  struct sigaction remove {
  }, old{};
  remove.sa_handler = RemoveAndNote;
  sigemptyset(&remove.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &remove, &old), 0);
  stopped = 0;
  dos::SetAfterTempCreatedForTest(SendStop);
  {
    dos::ReplacingFile list("user.lst");
    EXPECT_EQ(list.Create(), 0);
    dos::SetAfterTempCreatedForTest(nullptr);
    EXPECT_EQ(TempDir::EntryCount(), 0) << "the temporary file " << list.TempName() << " was left";
    EXPECT_EQ(stopped, 1);
  }
  sigaction(SIGTERM, &old, nullptr);
}

// A list put in the place of another keeps the old one's owner and group
// where it may (a sysop's tool run as root on a board's own list): the
// board, which reads it as itself, still can.
TEST_F(ReplaceWholeTest, AReplacingFileKeepsTheOwnerOfTheFileItReplaces) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another owner";
  TempDir::Write("user.lst", "the old list");
  ASSERT_EQ(chown("user.lst", 4321, 4322), 0);
  ASSERT_EQ(chmod("user.lst", 0640), 0);
  dos::ReplacingFile list("user.lst");
  ASSERT_EQ(list.Create(), 0);
  ASSERT_EQ(list.Write("the new list", 12), 0);
  ASSERT_EQ(list.Place(), 0);
  EXPECT_EQ(TempDir::Read("user.lst"), "the new list");
  struct stat st {};
  ASSERT_EQ(stat("user.lst", &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
