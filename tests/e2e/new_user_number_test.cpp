// The new user on a board's own base, where an older login is the new
// user's real name (ENiGMA as seen: user 2's login "Roy Batty" is the real
// name of the newer users 6 "Nexus Six" and 10 "Nexus.6"): found by
// MIRABEX_USER_NUMBER, by DOOR.SYS line 26, by DOOR32.SYS line 5, and with
// DORINFO alone by the newest user of the name; a number that is not the
// caller's is told to the sysop in one line and the name decides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/user_base/board_bases.h"
#include "tests/e2e/board_test.h"
#include "tests/e2e/enigma_drop_files.h"
#include "tests/support/joined_lines.h"

namespace {

// ENiGMA's door32.sys: telnet, handle -1.
std::string Door32Sys(const std::string& real_name, int user_number, const std::string& login) {
  return JoinLines(
      {"2", "-1", "57600", "ENiGMA TEST BBS", std::to_string(user_number), real_name, login, "10", "90", "1", "1"},
      "\r\n");
}

struct NumberRun {
  const char* What;
  std::string DropFile;  // written as `DropName` and named by QU_DROPFILE; empty: the board's DORINFO1.DEF
  const char* DropName;
  const char* NumberSetting;  // MIRABEX_USER_NUMBER, or null
  int NewUser;
  std::vector<std::string> Findings;  // the sysop lines after the skipped-checks line
  std::string Untrusted;              // the sysop line of a number not trusted, or empty
};

// To the closing prompt, whatever board the drop file names, a key, the end.
DoorEnd RunToAnyPrompt(DoorProcess& door) {
  EXPECT_TRUE(door.CallerWaitsFor("Press any key to return to ")) << door.Transcript();
  door.CallerSends(" ");
  return door.WaitForEnd();
}

class NewUserNumberTest : public BoardTest, public ::testing::WithParamInterface<NumberRun> {};

const std::string Name = "Roy Batty";
const std::string Skipped =
    "Roy Batty - Phone and address checks skipped: the user base (enigma) keeps no phone numbers or addresses";

TEST_P(NewUserNumberTest, TheRightNewUser) {
  const NumberRun& run = GetParam();
  fixture::MakeEnigmaBase(board.PathOf("user.sqlite3"), {{1, "sysop", "Eldon", "Tyrell", "Los Angeles"},
                                                         {2, "Roy Batty", "Roy", "Batty", "Los Angeles"},
                                                         {6, "Nexus Six", "Roy", "Batty", "Los Angeles"},
                                                         {7, "Deckard", "Rick", "Deckard", "Los Angeles"},
                                                         {10, "Nexus.6", "Roy", "Batty", "Los Angeles"}});
  board.WriteDropFile({.first = "ROY", .last = "BATTY"});
  DoorOptions options{.directory = board.Dir(), .environment = {"MIRABEX_USERS=enigma:user.sqlite3"}};
  if (!run.DropFile.empty()) {
    board.Write(run.DropName, run.DropFile);
    options.environment.push_back(std::string("QU_DROPFILE=") + run.DropName);
  }
  if (run.NumberSetting) options.arguments.push_back(std::string("MIRABEX_USER_NUMBER=") + run.NumberSetting);
  DoorProcess door(options);
  DoorEnd end = RunToAnyPrompt(door);
  EXPECT_EQ(end, 0) << door.Transcript();

  std::string expected = "\r\nChecked New User Roy Batty at HH:MM:SS on MM-DD-YY\r\n";
  if (!run.Untrusted.empty()) expected += run.Untrusted + "\r\n";
  expected += Skipped + "\r\n";
  for (const std::string& line : run.Findings) expected += line + "\r\n";
  EXPECT_EQ(Printable(MessageFile()), Printable(expected)) << run.What;
  // The caller is told of the older users, never of himself.
  for (int other : {2, 6, 10}) {
    const std::string told = "You are already on here as User#" + std::to_string(other);
    EXPECT_EQ(door.Caller().find(told) != std::string::npos, other != run.NewUser) << run.What << ": " << told;
  }
  EXPECT_EQ(door.Caller().find("illegal charactors") != std::string::npos, run.NewUser == 10) << run.What;
  // A number the door could use names no setting in the door log.
  EXPECT_EQ(board.Read("MIRABEX.LOG").find("MIRABEX_USER_NUMBER"), std::string::npos);
}

std::vector<std::string> FindingsOf(int new_user) {
  std::vector<std::string> lines;
  for (int other : {2, 6, 10})
    if (other != new_user)
      lines.push_back("Roy Batty - Duplicate REAL Name New User#" + std::to_string(other) + " & User#" +
                      std::to_string(new_user));
  // "Nexus.6": one illegal character.
  if (new_user == 10) lines.push_back("Roy Batty - Illegal Charactors in Username.");
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Enigma, NewUserNumberTest,
    ::testing::Values(
        NumberRun{"the setting", "", "", "6", 6, FindingsOf(6), ""},
        NumberRun{"DOOR.SYS line 26", EnigmaDoorSys(Name, "Nexus Six", 6), "DOOR.SYS", nullptr, 6, FindingsOf(6), ""},
        NumberRun{"DOOR.SYS line 26, the newest", EnigmaDoorSys(Name, "Nexus.6", 10), "DOOR.SYS", nullptr, 10,
                  FindingsOf(10), ""},
        NumberRun{"DOOR32.SYS line 5", Door32Sys(Name, 6, "Nexus Six"), "door32.sys", nullptr, 6, FindingsOf(6), ""},
        NumberRun{"the setting over the drop file", EnigmaDoorSys(Name, "Nexus.6", 10), "DOOR.SYS", "6", 6,
                  FindingsOf(6), ""},
        NumberRun{"DORINFO alone: the newest user of the name", "", "", nullptr, 10, FindingsOf(10), ""},
        NumberRun{"another user's number", EnigmaDoorSys(Name, "Nexus.6", 7), "DOOR.SYS", nullptr, 10, FindingsOf(10),
                  "Roy Batty - User#7 of the drop file not trusted: that user (Deckard) has neither the caller's "
                  "login nor his real name; the new user is found by name"},
        NumberRun{"a number of no user", "", "", "12", 10, FindingsOf(10),
                  "Roy Batty - User#12 of MIRABEX_USER_NUMBER not trusted: no such user in the user base (enigma); "
                  "the new user is found by name"}),
    [](const ::testing::TestParamInfo<NumberRun>& info) { return "Run" + std::to_string(info.index); });

// A value that is no user number is named in the door log, and the drop
// file's number is used.
using NewUserNumberSettingTest = BoardTest;

TEST_F(NewUserNumberSettingTest, ABadValueIsOneDoorLogLine) {
  fixture::MakeEnigmaBase(board.PathOf("user.sqlite3"), {{2, "Roy Batty", "Roy", "Batty", ""},
                                                         {6, "Nexus Six", "Roy", "Batty", ""},
                                                         {10, "Nexus.6", "Roy", "Batty", ""}});
  board.Write("DOOR.SYS", EnigmaDoorSys(Name, "Nexus Six", 6));
  DoorProcess door({.directory = board.Dir(),
                    .arguments = {"1", "MIRABEX_USER_NUMBER=six"},
                    .environment = {"MIRABEX_USERS=enigma:user.sqlite3", "QU_DROPFILE=DOOR.SYS"}});
  EXPECT_EQ(RunToAnyPrompt(door), 0) << door.Transcript();
  EXPECT_NE(MessageFile().find("Duplicate REAL Name New User#10 & User#6"), std::string::npos) << MessageFile();
  const std::string log = board.Read("MIRABEX.LOG");
  EXPECT_NE(log.find("MIRABEX_USER_NUMBER=six: not a user number"), std::string::npos) << log;
}

// On a user.lst the number plays no part, and a bad value is still named.
TEST_F(NewUserNumberSettingTest, AUserListIsNotSearchedByNumber) {
  DoorProcess door({.directory = board.Dir(), .arguments = {"1", "MIRABEX_USER_NUMBER=2", "QU_LOG=first.log"}});
  EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
  // John Smith is user 5 of the standard list, Jane Doe (2) has his phone.
  EXPECT_NE(MessageFile().find("John Smith - Duplicate Phone Number New User#2 & User#5"), std::string::npos)
      << MessageFile();
  EXPECT_EQ(MessageFile().find("not trusted"), std::string::npos) << MessageFile();
  DoorProcess bad({.directory = board.Dir(), .arguments = {"1", "MIRABEX_USER_NUMBER=0", "QU_LOG=second.log"}});
  EXPECT_EQ(RunToTheEnd(bad), 0) << bad.Transcript();
  EXPECT_NE(board.Read("second.log").find("MIRABEX_USER_NUMBER=0: not a user number"), std::string::npos)
      << board.Read("second.log");
}

}  // namespace
