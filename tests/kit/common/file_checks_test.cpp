/*
 * Runs the kit's file checks on real files in a temporary directory that the fixture holds for
 * each test, where a name in the wrong case must still find its file.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "kit/common/file_checks.h"
#include "kit/session/session_state.h"
#include "platform/console/console.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/support/fresh_session.h"
#include "tests/support/temp_dir.h"

namespace {

class FileChecks : public ::testing::Test {
 protected:
  void SetUp() override { FreshSession(); }
  TempDir dir_;
};

TEST_F(FileChecks, ExistsAndSize) {
  TempDir::Write("PLAIN.TXT", "12345");
  TempDir::Write(".hidden", "123");
  std::filesystem::create_directory("SUB");
  EXPECT_TRUE(FileExists("plain.txt"));
  EXPECT_EQ(FileSize("Plain.Txt"), 5u);
  EXPECT_TRUE(FileExists("SUB"));
  EXPECT_EQ(FileSize("SUB"), 0u);
  EXPECT_TRUE(FileExists(".hidden"));
  // A name that starts with a dot exists but reports size 0, although three bytes were written to
  // it.
  EXPECT_EQ(FileSize(".hidden"), 0u);
  EXPECT_TRUE(FileExists("PLAIN.*"));
  EXPECT_FALSE(FileExists("MISSING"));
  EXPECT_EQ(FileSize("MISSING"), 0u);
}

TEST_F(FileChecks, DeleteIfExists) {
  TempDir::Write("ORBELTA.ON", "x");
  DeleteIfExists("orbelta.on");
  EXPECT_FALSE(std::filesystem::exists("ORBELTA.ON"));
  EXPECT_NO_THROW(DeleteIfExists("orbelta.on"));
}

TEST_F(FileChecks, DeleteOfAReadOnlyFileIsARunTimeError) {
  TempDir::Write("LOCKED", "x");
  ::chmod("LOCKED", 0444);
  // POSIX lets a file be removed whatever its own mode bits say, so the refusal has to come from
  // the code under test: exit code 5 with an error address set.
  try {
    DeleteIfExists("LOCKED");
    FAIL() << "no error";
  } catch (const proc::ProcessEnd&) {
    EXPECT_EQ(proc::ExitCode(), 5);
    EXPECT_TRUE(proc::ErrorAddr().has_value());
  }
}

}  // namespace
