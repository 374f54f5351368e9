/*
 * Checks that dos::TryReplaceWhole swaps a file's entire content in one call, finds an existing
 * entry whatever its letter case, and creates the file if there is none. The refusals must leave
 * the old content and the directory as they were.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "tests/platform/dos/drive_env.h"
#include "tests/support/temp_dir.h"

namespace {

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

}  // namespace
