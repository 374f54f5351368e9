// Runs that end early: a missing file, a bad directory, a dropped carrier.
// Each ends with its exit code and its reason on the sysop's screen, and
// gives the door free again.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/board.h"
#include "tests/e2e/caller_texts.h"
#include "tests/e2e/door_process.h"

namespace {

// Each test spoils one thing, either a file on its board before the door starts or the line to the
// caller during the run, and then waits for the door to end. Only after that does it compare the
// exit code, what each side's screen received and which files are left, since all of these can
// still change while the door runs.
class FailedRunTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no test sees files left by another.
  Board board;
};

TEST_F(FailedRunTest, WithoutMirabexCfgTheRunEndsWithCode8AfterTheOpening) {
  std::filesystem::remove(board.PathOf("mirabex.cfg"));
  DoorProcess door({.directory = board.Dir()});
  DoorEnd end = door.WaitForEnd();

  EXPECT_EQ(end, 8) << door.Transcript();
  // Equality, not a prefix match: the caller gets the whole opening and nothing after it.
  EXPECT_EQ(Printable(door.Caller()), Printable(Opening));
  EXPECT_TRUE(door.Local().ends_with(ExitReason("\xFE Parvish.cfg not found"))) << door.Transcript();
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
  EXPECT_FALSE(board.Exists(Board::MessageFile));
}

TEST_F(FailedRunTest, WithoutTheDropFileTheRunEndsWithCode4) {
  std::filesystem::remove(board.PathOf("DORINFO1.DEF"));
  DoorProcess door({.directory = board.Dir()});
  DoorEnd end = door.WaitForEnd();

  EXPECT_EQ(end, 4) << door.Transcript();
  // Unlike the run without its configuration, this one ends before the opening reaches the caller.
  EXPECT_EQ(door.Caller(), "");
  // The space after \xFE also ends the hex escape; a D directly behind it would be read as another
  // hex digit.
  EXPECT_TRUE(door.Local().ends_with(ExitReason("\xFE Dorinfo1.Def not found"))) << door.Transcript();
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
  EXPECT_FALSE(board.Exists(Board::MessageFile));
}

TEST_F(FailedRunTest, AMessageDirectoryThatDoesNotExistIsRunTimeError3) {
  // Only the third entry, the message directory, names a place that is missing.
  board.WriteConfig({".", ".", "NOWHERE", "1"});
  DoorProcess door({.directory = board.Dir()});
  DoorEnd end = door.WaitForEnd();

  EXPECT_EQ(end, 3) << door.Transcript();
  const std::string log = MaskStamps(board.Read("PROG_ERR.LOG"));
  std::vector<std::string> lines = Lines(log);
  // Must stop the test on failure, because lines[0] to lines[6] are indexed below.
  ASSERT_EQ(lines.size(), 7u) << Printable(log);
  EXPECT_TRUE(log.ends_with("\r\n"));
  EXPECT_EQ(lines[0], "Date : MM-DD-YY At HH:MM:SS");
  EXPECT_EQ(lines[1], "Run-time error occurred");
  EXPECT_EQ(lines[2], "Exitcode = 3");
  EXPECT_EQ(lines[3], "DOS ERROR      : \xFE Path not found");
  EXPECT_EQ(lines[4], "Address of error:");
  // The label is 11 characters (2 + 8 + 1), as is the one for the offset (2 + 7 + 2), so
  // substr(11) leaves just the hex word.
  ASSERT_TRUE(lines[5].starts_with("  Segment: ")) << lines[5];
  EXPECT_TRUE(IsHexWord(lines[5].substr(11))) << lines[5];
  ASSERT_TRUE(lines[6].starts_with("  Offset:  ")) << lines[6];
  EXPECT_TRUE(IsHexWord(lines[6].substr(11))) << lines[6];

  // The sysop's screen shows the same report, each line but the class line
  // behind " \xFE ", and the same address.
  const std::string report =
      "\x1B[0m \xFE Date : MM-DD-YY At HH:MM:SS\r\n \xFE Run-time error occurred\r\n"
      " \xFE Exitcode = 3\r\nDOS ERROR      : \xFE Path not found\r\n"
      " \xFE Address of error:\r\n \xFE " +
      lines[5] + "\r\n \xFE " + lines[6] + "\r\n";
  EXPECT_TRUE(MaskStamps(door.Local()).ends_with(report)) << door.Transcript();
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
}

TEST_F(FailedRunTest, ASecondRunTimeErrorAppendsSevenMoreLines) {
  board.WriteConfig({".", ".", "NOWHERE", "1"});
  for (int run = 0; run < 2; ++run) {
    // Declared inside the loop, so the first door is gone before the second starts on the same
    // board.
    DoorProcess door({.directory = board.Dir()});
    EXPECT_EQ(door.WaitForEnd(), 3) << door.Transcript();
  }
  std::vector<std::string> lines = Lines(MaskStamps(board.Read("PROG_ERR.LOG")));
  ASSERT_EQ(lines.size(), 14u);
  // The second report starts at index 7, so its DOS error line is 7 + 3 = 10.
  EXPECT_EQ(lines[7], "Date : MM-DD-YY At HH:MM:SS");
  EXPECT_EQ(lines[10], "DOS ERROR      : \xFE Path not found");
}

TEST_F(FailedRunTest, ACarrierDroppedAtThePromptEndsWithCode1) {
  DoorProcess door({.directory = board.Dir()});
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  // Without this, the file's absence at the end would not prove that the door removed it.
  ASSERT_TRUE(board.Exists("MIRABEX.ON"));
  door.HangUp();
  DoorEnd end = door.WaitForEnd();

  EXPECT_EQ(end, 1) << door.Transcript();
  EXPECT_TRUE(door.Local().ends_with(ExitReason("\xFE Carrier Lost!"))) << door.Transcript();
  EXPECT_EQ(door.Local().find("Now back to"), std::string::npos);
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
  // What was found before the carrier dropped stays on record.
  EXPECT_EQ(Printable(MaskStamps(board.Read(Board::MessageFile))),
            Printable("\r\nChecked New User John Smith at HH:MM:SS on MM-DD-YY\r\n"
                      "John Smith - Duplicate Phone Number New User#2 & User#5\r\n"));
}

}  // namespace
