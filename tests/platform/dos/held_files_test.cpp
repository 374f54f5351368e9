// Held files: a semaphore kept under its creator's lock, and the removal of
// one whose creator is gone.
#include "platform/dos/held_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/errors.h"
#include "tests/platform/dos/drive_env.h"
#include "tests/support/live_holder.h"
#include "tests/support/temp_dir.h"

namespace {

bool IsOurs(std::string_view content) { return content == "in use\r\n"; }

class HeldFilesTest : public ::testing::Test {
 protected:
  void TearDown() override { dos::TryReleaseHeld("SEM.ON"); }
  TempDir dir_;
  DriveEnv env_;
};

TEST_F(HeldFilesTest, AHeldFileIsNeverTakenForStale) {
  ASSERT_EQ(dos::TryCreateHeld("SEM.ON", "in use\r\n"), 0);
  EXPECT_EQ(dos::TryCreateHeld("SEM.ON", "in use\r\n"), dos::FileExistsError);
  EXPECT_EQ(dos::TryRemoveStale("SEM.ON", IsOurs), dos::FoundFile::Held);
  EXPECT_EQ(TempDir::Read("SEM.ON"), "in use\r\n");
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(dos::TryReleaseHeld("SEM.ON"), 0);
  EXPECT_FALSE(std::filesystem::exists("SEM.ON"));
}

struct StaleCase {
  const char* content;
  bool held_by_another;
  dos::FoundFile found;
  bool left;
};

TEST_F(HeldFilesTest, WhatAFileFoundInPlaceIs) {
  const StaleCase cases[] = {
      {"in use\r\n", false, dos::FoundFile::Removed, false},                 // its holder is gone
      {"in use\r\n", true, dos::FoundFile::Held, true},                      // its holder runs
      {"Closed for maintenance\r\n", false, dos::FoundFile::Foreign, true},  // the sysop's own
      {"in use\r\nand more\r\n", false, dos::FoundFile::Foreign, true},
  };
  for (const StaleCase& c : cases) {
    SCOPED_TRACE(c.content);
    TempDir::Write("SEM.ON", c.content);
    {
      LiveHolder other(c.held_by_another ? "SEM.ON" : "");
      EXPECT_EQ(dos::TryRemoveStale("SEM.ON", IsOurs), c.found);
    }
    EXPECT_EQ(std::filesystem::exists("SEM.ON"), c.left);
    std::filesystem::remove("SEM.ON");
  }
  EXPECT_EQ(dos::TryRemoveStale("SEM.ON", IsOurs), dos::FoundFile::Changed);
}

// A link (even to a file of ours), a FIFO or a device in the file's place
// is never followed, opened for reading or removed.
TEST_F(HeldFilesTest, WhatIsNoRegularFileIsLeftAlone) {
  TempDir::Write("ours.txt", "in use\r\n");
  ASSERT_EQ(symlink("ours.txt", "SEM.ON"), 0);
  EXPECT_EQ(dos::TryRemoveStale("SEM.ON", IsOurs), dos::FoundFile::NotAFile);
  EXPECT_TRUE(std::filesystem::is_symlink("SEM.ON"));
  std::filesystem::remove("SEM.ON");
  ASSERT_EQ(mkfifo("SEM.ON", 0666), 0);
  EXPECT_EQ(dos::TryRemoveStale("SEM.ON", IsOurs), dos::FoundFile::NotAFile);
  EXPECT_TRUE(std::filesystem::is_fifo("SEM.ON"));
  std::filesystem::remove("SEM.ON");
  EXPECT_EQ(TempDir::Read("ours.txt"), "in use\r\n");
}

// A release deletes the file only while the name still leads to it: one a
// sysop put in its place meanwhile stays.
TEST_F(HeldFilesTest, AReleaseLeavesAFileThatReplacedTheHeldOne) {
  ASSERT_EQ(dos::TryCreateHeld("SEM.ON", "in use\r\n"), 0);
  std::filesystem::remove("SEM.ON");
  TempDir::Write("SEM.ON", "someone else's\r\n");
  EXPECT_EQ(dos::TryReleaseHeld("SEM.ON"), 0);
  EXPECT_EQ(TempDir::Read("SEM.ON"), "someone else's\r\n");
}

// A sysop's file of the same name in another case, put in the held file's
// place, is no file this process linked: the release leaves it.
TEST_F(HeldFilesTest, AReleaseLeavesAFileOfTheNameInAnotherCase) {
  ASSERT_EQ(dos::TryCreateHeld("SEM.ON", "in use\r\n"), 0);
  std::filesystem::remove("SEM.ON");
  TempDir::Write("sem.on", "the sysop's\r\n");
  EXPECT_EQ(dos::TryReleaseHeld("SEM.ON"), 0);
  EXPECT_EQ(TempDir::Read("sem.on"), "the sysop's\r\n");
}

// The door's take: look, remove a stale file, create; as CheckInUse does.
bool TakeTheDoor() {
  for (int look = 0; look < 4; ++look) {
    if (std::filesystem::exists("SEM.ON")) {
      const dos::FoundFile found = dos::TryRemoveStale("SEM.ON", IsOurs);
      if (found == dos::FoundFile::Held || found == dos::FoundFile::Foreign) return false;
      continue;
    }
    const int error = dos::TryCreateHeld("SEM.ON", "in use\r\n");
    if (error == dos::FileExistsError) continue;
    return error == 0;
  }
  return false;
}

// 16 processes find a stale file at once, many rounds: exactly one of them
// takes the door each time, and no run breaks the file another run has
// just put in place of the stale one.
TEST_F(HeldFilesTest, OfSixteenRunsFindingAStaleFileExactlyOneTakesTheDoor) {
  constexpr int Processes = 16;
  constexpr int Rounds = 40;
  for (int round = 0; round < Rounds; ++round) {
    // Half the rounds start from a stale file, half from none.
    if (round % 2 == 0) TempDir::Write("SEM.ON", "in use\r\n");
    int told[2], release[2];
    ASSERT_EQ(pipe(told), 0);
    ASSERT_EQ(pipe(release), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < Processes; ++p) {
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(told[0]);
        close(release[1]);
        const char took = TakeTheDoor() ? 'T' : 'R';
        if (write(told[1], &took, 1) != 1) _exit(2);
        char c;
        while (read(release[0], &c, 1) > 0) {
        }
        dos::TryReleaseHeld("SEM.ON");
        _exit(0);
      }
      children.push_back(pid);
    }
    close(told[1]);
    close(release[0]);
    int holders = 0;
    for (int p = 0; p < Processes; ++p) {
      char c = 0;
      ASSERT_EQ(read(told[0], &c, 1), 1);
      if (c == 'T') ++holders;
    }
    EXPECT_EQ(holders, 1) << "round " << round;
    close(release[1]);
    close(told[0]);
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    ASSERT_FALSE(std::filesystem::exists("SEM.ON")) << "round " << round;
  }
}

}  // namespace
