// The door log: one line per end of the door, in MIRABEX.LOG of the door
// directory (QU_LOG elsewhere or off), and on standard error where that is a
// channel of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  node 3  caller John Smith  exit 0 Normal Exit  checked  findings 1  \d+\.\d\d s)");
  EXPECT_TRUE(std::regex_match(log[0], normal)) << log[0];
  const std::regex error(R"(.*  node 1  caller John Smith  exit 3 Run-time error occurred: DOS ERROR: Path not found)"
                         R"( at [0-9A-F]{4}:[0-9A-F]{4}  ended before the check  findings 0  .*)");
  EXPECT_TRUE(std::regex_match(log[1], error)) << log[1];
  // The address is the one of the error report.
  const std::string report = board.Read("PROG_ERR.LOG");
  const std::string segment = report.substr(report.find("Segment: ") + 9, 4);
  const std::string offset = report.substr(report.find("Offset:  ") + 9, 4);
  EXPECT_NE(log[1].find(" at " + segment + ":" + offset), std::string::npos) << log[1] << "\n" << report;
}

// What became of the new user, on the end line of every run.
struct OutcomeCase {
  std::string name;
  std::function<void(Board&)> prepare;
  int code;
  bool prompt;          // the run reaches its closing prompt
  std::string outcome;  // what follows the exit reason
};

class DoorLogOutcomeTest : public DoorLogTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(DoorLogOutcomeTest, TheEndLineSaysWhetherTheNewUserWasChecked) {
  const OutcomeCase& c = GetParam();
  c.prepare(board);
  DoorProcess door({.directory = board.Dir()});
  const DoorEnd end = c.prompt ? RunToTheEnd(door) : door.WaitForEnd();
  EXPECT_EQ(end, c.code) << door.Transcript();
  const std::vector<std::string> log = Lines(board.Read("MIRABEX.LOG"));
  ASSERT_EQ(log.size(), 1u) << board.Read("MIRABEX.LOG");
  const std::string outcome = std::regex_replace(c.outcome, std::regex("BOARD"), board.Dir());
  EXPECT_NE(log[0].find(outcome), std::string::npos) << log[0] << "\nexpected: " << outcome;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DoorLogOutcomeTest,
    ::testing::Values(
        OutcomeCase{"Checked", [](Board&) {}, 0, true, "  exit 0 Normal Exit  checked  findings 1  "},
        OutcomeCase{"NotInTheUserList", [](Board& b) { b.WriteDropFile({.first = "GUEST", .last = "CALLER"}); }, 0,
                    false, "  exit 0 Normal Exit  not checked: not in the user list .\\user.lst  findings 0  "},
        OutcomeCase{"UserListUnreadable", [](Board& b) { std::filesystem::remove(b.PathOf("user.lst")); }, 0, true,
                    "  exit 0 Normal Exit  not checked: the user list .\\user.lst could not be read ("},
        OutcomeCase{"NoConfiguration", [](Board& b) { std::filesystem::remove(b.PathOf("mirabex.cfg")); }, 8, false,
                    "  exit 8 Parvish.cfg not found  ended before the check: mirabex.cfg not found in BOARD  "
                    "findings 0  "},
        OutcomeCase{"NoDropFile", [](Board& b) { std::filesystem::remove(b.PathOf("DORINFO1.DEF")); }, 4, false,
                    "  caller (unknown)  exit 4 Dorinfo1.Def not found  ended before the check  findings 0  "}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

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
  ExpectTheLogLineHas("  exit 4 Dorinfo1.Def not found  ended before the check  findings 0  ");
}

}  // namespace
