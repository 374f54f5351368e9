// The door log: one line per end of the door, in MIRABEX.LOG of the door
// directory (QU_LOG elsewhere or off), and on standard error where that is a
// channel of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/board_test.h"

namespace {

class DoorLogTest : public BoardTest {};

TEST_F(DoorLogTest, OneLinePerEndWithWhatTheSysopNeeds) {
  {
    DoorProcess door({.directory = board.Dir(), .arguments = {"3"}});
    EXPECT_EQ(RunToTheEnd(door), 0);
  }
  board.WriteConfig({".", ".", "NOWHERE", "1"});
  DoorProcess failed({.directory = board.Dir()});
  EXPECT_EQ(failed.WaitForEnd(), 3);

  const std::vector<std::string> log = Lines(board.Read("MIRABEX.LOG"));
  ASSERT_EQ(log.size(), 2u) << board.Read("MIRABEX.LOG");
  const std::regex normal(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  node 3  caller John Smith  exit 0 Normal Exit  findings 1  \d+\.\d\d s)");
  EXPECT_TRUE(std::regex_match(log[0], normal)) << log[0];
  const std::regex error(R"(.*  node 1  caller John Smith  exit 3 Run-time error occurred: DOS ERROR: Path not found)"
                         R"( at [0-9A-F]{4}:[0-9A-F]{4}  findings 0  .*)");
  EXPECT_TRUE(std::regex_match(log[1], error)) << log[1];
  // The address is the one of the error report.
  const std::string report = board.Read("PROG_ERR.LOG");
  const std::string segment = report.substr(report.find("Segment: ") + 9, 4);
  const std::string offset = report.substr(report.find("Offset:  ") + 9, 4);
  EXPECT_NE(log[1].find(" at " + segment + ":" + offset), std::string::npos) << log[1] << "\n" << report;
}

TEST_F(DoorLogTest, QuLogPutsItElsewhereOrTurnsItOff) {
  std::filesystem::create_directory(board.PathOf("LOGS"));
  {
    DoorProcess door({.directory = board.Dir(), .environment = {"QU_LOG=LOGS\\DOOR.LOG"}});
    EXPECT_EQ(RunToTheEnd(door), 0);
    EXPECT_FALSE(door.Errors().empty());
  }
  EXPECT_FALSE(board.Exists("MIRABEX.LOG"));
  EXPECT_EQ(Lines(board.Read("LOGS/DOOR.LOG")).size(), 1u);

  DoorProcess off({.directory = board.Dir(), .environment = {"QU_LOG=none"}});
  EXPECT_EQ(RunToTheEnd(off), 0);
  EXPECT_FALSE(board.Exists("MIRABEX.LOG"));
  EXPECT_EQ(Lines(board.Read("LOGS/DOOR.LOG")).size(), 1u);
  EXPECT_EQ(off.Errors(), "");
}

// A log that cannot be written never changes how the run ends.
TEST_F(DoorLogTest, ALogThatCannotBeWrittenChangesNothing) {
  std::filesystem::create_directory(board.PathOf("MIRABEX.LOG"));
  DoorProcess door({.directory = board.Dir()});
  EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
  EXPECT_TRUE(door.Local().ends_with(ExitReason("\xFE Normal Exit"))) << door.Transcript();
}

// With the caller on standard input and output a board may pass the door's
// standard error on to the caller: the line goes to the log only.
TEST_F(DoorLogTest, NothingOnStandardErrorWhileTheCallerIsOnStandardIo) {
  std::filesystem::remove(board.PathOf("DORINFO1.DEF"));
  DoorProcess door({.directory = board.Dir(), .environment = {"QU_COM1=stdio"}});
  EXPECT_EQ(door.WaitForEnd(), 4) << door.Transcript();
  EXPECT_EQ(door.Errors(), "");
  const std::vector<std::string> log = Lines(board.Read("MIRABEX.LOG"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("  exit 4 Dorinfo1.Def not found  findings 0  "), std::string::npos) << log[0];
}

}  // namespace
