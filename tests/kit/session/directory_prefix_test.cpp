/*
 * Checks DirPrefix, which turns a directory into a prefix ending in one backslash and ends the
 * process when it cannot be reached. That end arrives as a thrown ProcessEnd, so the tests catch
 * it and read the exit code. Each test works inside its own TempDir.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "kit/session/directory_prefix.h"
#include "kit/session/session_state.h"
#include "platform/console/console.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/support/fresh_session.h"
#include "tests/support/temp_dir.h"

namespace {

class DirectoryPrefix : public ::testing::Test {
 protected:
  void SetUp() override { FreshSession(); }
  TempDir dir_;
};

TEST_F(DirectoryPrefix, DirPrefixResults) {
  std::filesystem::create_directory("BBS");
  EXPECT_EQ(DirPrefix("").View(), "\\");
  EXPECT_EQ(DirPrefix("bbs").View(), "bbs\\");
  EXPECT_EQ(DirPrefix("bbs\\").View(), "bbs\\");
  const std::string absolute = dir_.Path() + "/BBS";
  EXPECT_EQ(DirPrefix(absolute).View(), absolute + "\\");
  EXPECT_EQ(DirPrefix("C:\\").View(), "C:\\");
  // Looking a directory up must leave the working directory where it was.
  EXPECT_EQ(std::filesystem::current_path(), dir_.Path());
}

TEST_F(DirectoryPrefix, DirPrefixOfAMissingDirectoryEndsWithSix) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  console::ResetConsoleForTest(pipe_fds[1]);
  try {
    DirPrefix("NOWHERE\\");
    FAIL() << "no end";
  } catch (const proc::ProcessEnd&) {
    EXPECT_EQ(proc::ExitCode(), 6);
  }
  // Flushed while the pipe is still the console. The write end is closed before the read, so
  // missing output gives zero bytes instead of blocking.
  console::Flush();
  console::ResetConsoleForTest(-1);
  ::close(pipe_fds[1]);
  char buffer[512];
  ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
  ::close(pipe_fds[0]);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)),
            "A Directory Change error has occured trying to locate\r\nNOWHERE\r\n");
}

TEST_F(DirectoryPrefix, DirPrefixOfAMissingDriveEndsWithSix) {
  try {
    DirPrefix("Q:\\BBS");
    FAIL() << "no end";
  } catch (const proc::ProcessEnd&) {
    EXPECT_EQ(proc::ExitCode(), 6);
  }
}

}  // namespace
