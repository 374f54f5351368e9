/*
 * Exercises the mapping of DOS drives and paths onto host directories: name lookup without regard
 * to case, drive letters set through the environment, and a current directory kept for each drive.
 * The drive map and the process's working directory are shared state that steer each other. A test
 * that calls chdir directly therefore reloads the map afterwards, while ChangeDir and SetDrive are
 * expected to move the working directory themselves.
 */
#include "platform/dos/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos/errors.h"
#include "tests/platform/dos/drive_env.h"
#include "tests/support/temp_dir.h"

namespace {

class PathsTest : public ::testing::Test {
 protected:
  TempDir dir_;
  DriveEnv env_;
};

TEST_F(PathsTest, DefaultMapHasOnlyDriveCAtTheRoot) {
  // Drives are counted from zero here, A being 0 and C being 2; GetCurrentDir counts from one and
  // takes 0 for the current drive.
  EXPECT_EQ(dos::GetDrive(), 2);
  EXPECT_TRUE(dos::DriveExists(2));
  EXPECT_FALSE(dos::DriveExists(0));
  EXPECT_FALSE(dos::DriveExists(3));
  dos::HostPath root = dos::Resolve("C:\\");
  EXPECT_EQ(root.error, 0);
  EXPECT_EQ(root.path, "/");
  EXPECT_TRUE(root.exists);
  EXPECT_EQ(dos::Resolve("D:\\X").error, dos::InvalidDrive);
  EXPECT_EQ(dos::SetDrive(3), dos::InvalidDrive);
  std::string current;
  ASSERT_EQ(dos::GetCurrentDir(0, current), 0);
  for (char& c : current) {
    if (c == '\\') c = '/';
  }
  EXPECT_EQ("/" + current, std::filesystem::current_path().string())
      << "the current directory is given without the leading backslash";
}

TEST_F(PathsTest, ComponentsMatchWithoutRegardToCase) {
  mkdir("Sub", 0777);
  TempDir::Write("Sub/DORINFO1.DEF", "x");
  dos::HostPath found = dos::Resolve("sub\\dorinfo1.def");
  EXPECT_EQ(found.error, 0);
  EXPECT_TRUE(found.exists);
  EXPECT_EQ(found.path, dir_.Path() + "/Sub/DORINFO1.DEF");
  EXPECT_EQ(dos::Resolve("SUB/Dorinfo1.Def").path, found.path) << "slash separates as well";
}

TEST_F(PathsTest, NewNameKeepsItsCase) {
  dos::HostPath fresh = dos::Resolve("NewFile.Txt");
  EXPECT_EQ(fresh.error, 0);
  // A last component that is absent is no error, so that a file can be created under the returned
  // path; only a missing directory before it fails.
  EXPECT_FALSE(fresh.exists);
  EXPECT_EQ(fresh.path, dir_.Path() + "/NewFile.Txt");
}

TEST_F(PathsTest, MissingDirectoryIsPathNotFound) {
  EXPECT_EQ(dos::Resolve("NODIR\\FILE").error, dos::PathNotFound);
  TempDir::Write("plain", "");
  EXPECT_EQ(dos::Resolve("PLAIN\\FILE").error, dos::PathNotFound) << "a file is no directory";
  dos::HostPath last = dos::Resolve("MISSING");
  EXPECT_EQ(last.error, 0);
  EXPECT_FALSE(last.exists);
}

TEST_F(PathsTest, MappedDrivesAreTheOnlyOnes) {
  mkdir("c", 0777);
  mkdir("d", 0777);
  mkdir("d/Files", 0777);
  env_.Map('C', dir_.Path() + "/c");
  env_.Map('D', dir_.Path() + "/d/");
  EXPECT_TRUE(dos::DriveExists(2));
  EXPECT_TRUE(dos::DriveExists(3));
  EXPECT_FALSE(dos::DriveExists(4));
  EXPECT_EQ(dos::Resolve("E:\\X").error, dos::InvalidDrive);
  EXPECT_EQ(dos::Resolve("d:\\files").path, dir_.Path() + "/d/Files");
  // Each ".." at the drive's root stays there, so the two of them still lead to d/Files and not to
  // a directory outside the mapping.
  EXPECT_EQ(dos::Resolve("D:\\..\\..\\FILES").path, dir_.Path() + "/d/Files") << "never above the root";
}

TEST_F(PathsTest, CurrentDriveIsTheLongestPrefixOfTheWorkingDirectory) {
  mkdir("inner", 0777);
  env_.Map('E', dir_.Path());
  env_.Map('F', dir_.Path() + "/inner");
  // Only E's directory contains the working directory at this point. After the chdir both E and F
  // do, and F wins because its path is longer.
  EXPECT_EQ(dos::GetDrive(), 4);
  ASSERT_EQ(chdir("inner"), 0);
  dos::ReloadDriveMap();
  EXPECT_EQ(dos::GetDrive(), 5);
}

TEST_F(PathsTest, EachDriveKeepsItsCurrentDirectory) {
  mkdir("c", 0777);
  mkdir("c/Bbs", 0777);
  mkdir("d", 0777);
  mkdir("d/Door", 0777);
  TempDir::Write("d/Door/x.cfg", "");
  env_.Map('C', dir_.Path() + "/c");
  env_.Map('D', dir_.Path() + "/d");
  ASSERT_EQ(chdir("c"), 0);
  // The chdir went round the DOS layer, so the reload is what makes C the current drive.
  dos::ReloadDriveMap();
  ASSERT_EQ(dos::GetDrive(), 2);

  EXPECT_EQ(dos::ChangeDir("D:\\DOOR"), 0);
  EXPECT_EQ(dos::GetDrive(), 2) << "changing another drive's directory keeps the drive";
  EXPECT_EQ(std::filesystem::current_path().string(), dir_.Path() + "/c");
  std::string current;
  // Drive 4 is D in this numbering. The name comes back as "Door", the case on disk, though DOOR
  // was asked for.
  EXPECT_EQ(dos::GetCurrentDir(4, current), 0);
  EXPECT_EQ(current, "Door");
  EXPECT_TRUE(dos::Resolve("D:X.CFG").exists) << "drive-relative names start at its current directory";

  EXPECT_EQ(dos::ChangeDir("bbs"), 0);
  EXPECT_EQ(dos::GetCurrentDir(0, current), 0);
  EXPECT_EQ(current, "Bbs");
  // Switching drives moves the process into the directory D was given earlier, while C was still
  // current.
  EXPECT_EQ(dos::SetDrive(3), 0);
  EXPECT_EQ(std::filesystem::current_path().string(), dir_.Path() + "/d/Door");
  EXPECT_EQ(dos::GetCurrentDir(3, current), 0);
  EXPECT_EQ(current, "Bbs") << "drive C remembers where it was";
  EXPECT_EQ(dos::SetDrive(2), 0);
  EXPECT_EQ(std::filesystem::current_path().string(), dir_.Path() + "/c/Bbs");

  EXPECT_EQ(dos::ChangeDir("\\"), 0);
  EXPECT_EQ(dos::GetCurrentDir(0, current), 0);
  // At a drive's root the current directory is the empty string, as the leading backslash is never
  // included.
  EXPECT_EQ(current, "");
  EXPECT_EQ(dos::ChangeDir("NOWHERE"), dos::PathNotFound);
  EXPECT_EQ(dos::ChangeDir("Q:\\"), dos::InvalidDrive);
  // Counted from one, 17 is drive Q, which has no mapping.
  EXPECT_EQ(dos::GetCurrentDir(17, current), dos::InvalidDrive);
}

}  // namespace
