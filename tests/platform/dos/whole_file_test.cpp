/*
 * Checks the calls that act on a file as a unit: exclusive creation, erasing and renaming. They
 * return DOS error numbers and find names whatever their letter case. The entry counts show that
 * neither a success nor a refusal leaves anything extra in the directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "tests/platform/dos/drive_env.h"
#include "tests/support/temp_dir.h"

namespace {

class WholeFileTest : public ::testing::Test {
 protected:
  TempDir dir_;
  DriveEnv env_;
};

TEST_F(WholeFileTest, CreateExclusiveOnceOnly) {
  const std::string content = "John Smith\r\nline 2\r\n";
  EXPECT_EQ(dos::TryCreateExclusive("MIRABEX.ON", content), 0);
  EXPECT_EQ(TempDir::Read("MIRABEX.ON"), content);
  // A name that differs only in case counts as taken, and the first content stays.
  EXPECT_EQ(dos::TryCreateExclusive("mirabex.on", "other"), dos::FileExistsError);
  EXPECT_EQ(TempDir::Read("MIRABEX.ON"), content);
  EXPECT_EQ(TempDir::EntryCount(), 1) << "no temporary file is left behind";
  EXPECT_EQ(dos::TryCreateExclusive("NODIR\\X.ON", "x"), dos::PathNotFound);
}

TEST_F(WholeFileTest, Erase) {
  TempDir::Write("GONE.TXT", "x");
  mkdir("folder", 0777);
  EXPECT_EQ(dos::TryErase("gone.txt"), 0);
  EXPECT_EQ(dos::TryErase("gone.txt"), dos::FileNotFound);
  EXPECT_EQ(dos::TryErase("NODIR\\GONE.TXT"), dos::PathNotFound);
  EXPECT_EQ(dos::TryErase("FOLDER"), dos::AccessDenied);
  // The folder is what remains.
  EXPECT_EQ(TempDir::EntryCount(), 1);
}

TEST_F(WholeFileTest, Rename) {
  TempDir::Write("old.txt", "x");
  TempDir::Write("taken.txt", "y");
  // Renaming does not replace an existing target, unlike the POSIX rename call.
  EXPECT_EQ(dos::TryRename("OLD.TXT", "TAKEN.TXT"), dos::AccessDenied);
  EXPECT_EQ(dos::TryRename("NONE.TXT", "OTHER.TXT"), dos::FileNotFound);
  EXPECT_EQ(dos::TryRename("OLD.TXT", "New.Txt"), 0);
  EXPECT_EQ(TempDir::Read("New.Txt"), "x");
  EXPECT_EQ(TempDir::Read("taken.txt"), "y");
}

// Both drives are directories in the same temporary directory, so the host could move the file
// between them. The refusal therefore has to come from comparing drives.
TEST_F(WholeFileTest, RenameAcrossDrives) {
  mkdir("c", 0777);
  mkdir("d", 0777);
  TempDir::Write("c/A.TXT", "x");
  env_.Map('C', dir_.Path() + "/c");
  env_.Map('D', dir_.Path() + "/d");
  EXPECT_EQ(dos::TryRename("C:\\A.TXT", "D:\\A.TXT"), dos::NotSameDevice);
  EXPECT_EQ(dos::TryRename("C:\\A.TXT", "C:\\B.TXT"), 0);
  EXPECT_EQ(TempDir::Read("c/B.TXT"), "x");
}

}  // namespace
