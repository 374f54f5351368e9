// Settings as a board gives them, in the environment or as NAME=VALUE
// arguments after the node number: a value the door cannot use is named in
// the door log (variable, value, the reason in words), and the door goes on
// as it does for that case; `mirabex --help` prints the usage.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/board.h"
#include "tests/e2e/caller_texts.h"
#include "tests/e2e/door_process.h"

namespace {

struct BadSetting {
  std::string setting;   // NAME=VALUE; "@DIR@" stands for the board's directory
  bool as_argument;      // given after the node number, else in the environment
  std::string expected;  // the door log's line, after its stamp
  int exit_code;         // how the door then ends
  bool reaches_prompt;   // the run goes on to the closing prompt
};

std::string Replace(std::string text, const std::string& dir) {
  const std::string mark = "@DIR@";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
    text.replace(at, mark.size(), dir);
  return text;
}

// The door log's lines that name a setting, without their stamps.
std::vector<std::string> SettingLines(const Board& board) {
  std::vector<std::string> out;
  if (!board.Exists("MIRABEX.LOG")) return out;
  std::string log = board.Read("MIRABEX.LOG");
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t at = line.find("Setting ");
    if (at != std::string::npos) out.push_back(line.substr(at));
    start = end + 1;
  }
  return out;
}

class BadSettingTest : public ::testing::TestWithParam<BadSetting> {};

TEST_P(BadSettingTest, IsNamedInTheDoorLogAndTheDoorGoesOn) {
  const BadSetting& c = GetParam();
  Board board;
  const std::string setting = Replace(c.setting, board.Dir());
  DoorOptions options{.directory = board.Dir()};
  if (c.as_argument) {
    options.arguments.push_back(setting);
  } else {
    options.environment.push_back(setting);
  }
  DoorProcess door(options);
  if (c.reaches_prompt) {
    ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
    door.CallerSends(" ");
  }
  EXPECT_EQ(door.WaitForEnd(), c.exit_code) << door.Transcript();
  EXPECT_EQ(SettingLines(board), std::vector<std::string>{Replace(c.expected, board.Dir())}) << door.Transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BadSettingTest,
    ::testing::Values(
        // No line: no driver, so the caller's carrier counts as lost.
        BadSetting{"QU_COM1=/dev/no-such-line", false,
                   "Setting QU_COM1=/dev/no-such-line: the device cannot be opened: No such file or directory; "
                   "COM1 has no driver",
                   1, false},
        BadSetting{"QU_COM1=tcp:localhost:notaport", true,
                   "Setting QU_COM1=tcp:localhost:notaport: the address localhost port notaport cannot be found: "
                   "Servname not supported for ai_socktype; COM1 has no driver",
                   1, false},
        BadSetting{"QU_COM1=fd:3,fast", true,
                   "Setting QU_COM1=fd:3,fast: not a line (stdio, fd:N, a device path, tcp:HOST:PORT or none, then "
                   ",telnet or ,raw); COM1 has no driver",
                   1, false},
        BadSetting{"QU_CONSOLE=@DIR@/MSG", true,
                   "Setting QU_CONSOLE=@DIR@/MSG: Is a directory; the sysop's screen is not shown", 0, true},
        BadSetting{"QU_VIDEO=FOO", false,
                   "Setting QU_VIDEO=FOO: not a display adapter (VGA, EGA, CGA or MONO); VGA is used", 0, true},
        BadSetting{"QU_DEBUG=yes", true, "Setting QU_DEBUG=yes: neither ON nor OFF; read as OFF", 0, true},
        BadSetting{"OUTBUFF=ON ", false, "Setting OUTBUFF=\"ON \": neither ON nor OFF; read as OFF", 0, true},
        BadSetting{"QU_DROPFILE=/missing/DORINFO1.DEF", true,
                   "Setting QU_DROPFILE=/missing/DORINFO1.DEF: No such file or directory; the door ends with exit "
                   "code 4",
                   4, false},
        // A directory is found, and is no drop file: the drop file's code.
        BadSetting{"QU_DROPFILE=MSG", true, "Setting QU_DROPFILE=MSG: Is a directory", 4, false},
        BadSetting{"QU_DROPDIR=nodes/9", false,
                   "Setting QU_DROPDIR=nodes/9: No such file or directory; the door ends with exit code 6", 6, false},
        BadSetting{"RASEM=/no-such-semaphores", false,
                   "Setting RASEM=/no-such-semaphores: No such file or directory; the door ends with exit code 6", 6,
                   false},
        BadSetting{"QU_DRIVE_D=/no-such-drive", false,
                   "Setting QU_DRIVE_D=/no-such-drive: No such file or directory; names on drive D: are not found", 0,
                   true},
        BadSetting{"MIRABEX_BUSY=always", true,
                   "Setting MIRABEX_BUSY=always: neither check nor skip; a new user who finds the door in use is not "
                   "checked",
                   0, true},
        BadSetting{"QU_DROPDIRS=nodes/1", true,
                   "Setting QU_DROPDIRS=nodes/1: not a setting of the door; nothing reads it", 0, true}));

TEST(SettingArgumentTest, AnArgumentWinsOverTheEnvironment) {
  Board board;
  // The environment's line cannot be used; the argument's is the test's.
  DoorProcess door(
      {.directory = board.Dir(), .arguments = {"1", "QU_COM1=fd:3,raw"}, .environment = {"QU_COM1=/dev/no-such-line"}});
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(SettingLines(board), std::vector<std::string>{});
}

TEST(SettingArgumentTest, ASettingInTheNodeNumbersPlaceIsNamedAndNotApplied) {
  Board board;
  DoorProcess door({.directory = board.Dir(), .arguments = {"QU_VIDEO=MONO"}});
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(SettingLines(board),
            std::vector<std::string>{"Setting QU_VIDEO=MONO: given in the node number's place: the node number "
                                     "comes first, so the setting is not applied"});
}

// The door log's lines that name the settings file, without their stamps.
std::vector<std::string> FileLines(const Board& board) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(board.Read("MIRABEX.LOG"))) {
    const std::size_t at = line.find("File mirabex.ini");
    if (at != std::string::npos) out.push_back(line.substr(at));
  }
  return out;
}

// The start-up names every bad value, whatever way the run then takes: here
// it ends at once for want of mirabex.cfg.
TEST(SettingArgumentTest, EveryBadValueIsNamedAtStartUpHoweverTheRunEnds) {
  Board board;
  std::filesystem::remove(board.PathOf("mirabex.cfg"));
  DoorProcess door({.directory = board.Dir(),
                    .environment = {"MIRABEX_CHECKS=bogus", "MIRABEX_CALLER_SEES=everything", "MIRABEX_BUSY=maybe"}});
  EXPECT_EQ(door.WaitForEnd(), 8) << door.Transcript();
  EXPECT_EQ(SettingLines(board),
            (std::vector<std::string>{
                "Setting MIRABEX_BUSY=maybe: neither check nor skip; a new user who finds the door in use is not "
                "checked",
                "Setting MIRABEX_CHECKS=bogus: no such check \"bogus\" (checks: name, phone, address, email, ip, "
                "similar, all); the others are made",
                "Setting MIRABEX_CALLER_SEES=everything: not names, numbers or nothing; the caller is shown the names",
            }));
}

// A line of mirabex.ini that is no setting is one door-log line with its
// number; a value of the file is checked as the environment's is.
TEST(SettingsFileTest, ABadLineIsOneDoorLogLineWithItsNumber) {
  Board board;
  board.Write("mirabex.ini", "# settings\r\nMIRABEX_BUSY check\r\n\r\nQU_VIDEO=FOO\r\n");
  DoorProcess door({.directory = board.Dir()});
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(FileLines(board), std::vector<std::string>{"File mirabex.ini line 2: \"MIRABEX_BUSY check\" is no "
                                                       "NAME=VALUE setting; the line is left out"});
  EXPECT_EQ(SettingLines(board),
            std::vector<std::string>{"Setting QU_VIDEO=FOO: not a display adapter (VGA, EGA, CGA or MONO); VGA is "
                                     "used (mirabex.ini line 4)"});
}

// A settings file that cannot be read (a FIFO in its place, which must not
// hold the door) is one door-log line, and the run goes on.
TEST(SettingsFileTest, AFileThatCannotBeReadIsOneDoorLogLineAndTheRunGoesOn) {
  Board board;
  ASSERT_EQ(::mkfifo(board.PathOf("mirabex.ini").c_str(), 0600), 0);
  DoorProcess door({.directory = board.Dir()});
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(FileLines(board),
            std::vector<std::string>{"File mirabex.ini: not a regular file; its settings are not read"});
  EXPECT_EQ(SettingLines(board), std::vector<std::string>{});
}

// The door log's lines, without their stamps.
std::vector<std::string> LogLines(const Board& board) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(board.Read("MIRABEX.LOG"))) out.push_back(line.substr(line.find("  ") + 2));
  return out;
}

// A node argument that is empty (a command line the board cut short) or
// missing: Synchronet's SBBSNNUM names the node, and the door log says so.
TEST(NodeArgumentTest, AnEmptyOrMissingArgumentIsSynchronetsNodeAndTheDoorLogSaysSo) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string node_line;  // "" for none
    std::string node;
  } cases[] = {
      {{""}, {"SBBSNNUM=2"}, "The node argument is empty: node 2 taken from SBBSNNUM", "2"},
      {{}, {"SBBSNNUM=3"}, "There is no node argument: node 3 taken from SBBSNNUM", "3"},
      {{""}, {}, "The node argument is empty: node 1 taken, as SBBSNNUM names no node either", "1"},
      {{"4"}, {"SBBSNNUM=2"}, "", "4"},
      {{}, {}, "", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    Board board;
    DoorProcess door({.directory = board.Dir(), .arguments = c.arguments, .environment = c.environment});
    ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
    door.CallerSends(" ");
    EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
    const std::vector<std::string> log = LogLines(board);
    ASSERT_EQ(log.size(), c.node_line.empty() ? 1u : 2u) << board.Read("MIRABEX.LOG");
    if (!c.node_line.empty()) {
      EXPECT_EQ(log.front(), c.node_line);
    }
    EXPECT_TRUE(log.back().starts_with("node " + c.node + "  caller John Smith  exit 0")) << log.back();
  }
}

// The sysop's report names the node the door took, too (MIRABEX.ON, the
// notice shown to the callers of other nodes, names none).
TEST(NodeArgumentTest, TheReportForTheSysopNamesSynchronetsNode) {
  Board board;
  const std::string script = board.PathOf("tell.sh");
  board.Write("tell.sh", "#!/bin/sh\necho \"$MIRABEX_NODE\" > node.txt\n");
  ::chmod(script.c_str(), 0755);
  DoorProcess door({.directory = board.Dir(),
                    .arguments = {""},
                    .environment = {"SBBSNNUM=2", "MIRABEX_NOTIFY=command:" + script, "MIRABEX_NOTIFY_ALL=ON"}});
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(board.Read("node.txt"), "2\n") << board.Read("MIRABEX.LOG");
}

TEST(UsageTest, HelpPrintsTheUsageAndEndsWithCode0) {
  for (const char* option : {"--help", "-h"}) {
    Board board;
    DoorProcess door({.directory = board.Dir(), .arguments = {option}});
    EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
    const std::string& usage = door.Local();
    EXPECT_TRUE(usage.starts_with("Usage: mirabex [NODE] [NAME=VALUE ...]\n")) << door.Transcript();
    for (const char* part :
         {"QU_DROPDIR=DIR", "QU_DROPFILE=PATH", "QU_COM1", "Exit codes:", "  4    DORINFO1.DEF missing",
          "  8    mirabex.cfg missing", "  255  break", "README.md"}) {
      EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
    // Nothing of a run: no banner, no caller output, no file.
    EXPECT_EQ(usage.find("Quillo"), std::string::npos);
    EXPECT_EQ(door.Caller(), "");
    EXPECT_FALSE(board.Exists("MIRABEX.LOG"));
    EXPECT_FALSE(board.Exists(Board::MessageFile));
  }
}

}  // namespace
