// The extra checks and what the caller is told, end to end on the user base
// a Synchronet 3.22 board wrote (tests/e2e/data/synchronet/user.tab: 16
// users, user 2 deleted, all called from loopback), and `userlist
// duplicates` over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/user_base/board_bases.h"
#include "tests/e2e/board_test.h"
#include "tests/e2e/user_list_tool.h"

namespace {

const std::string BoardUserTab = std::string(MIRABEX_SOURCE_DIR) + "/tests/e2e/data/synchronet/user.tab";

class ExtraChecksTest : public BoardTest {
 protected:
  // The board's user.tab, with `added` lines after its own.
  void UseBoardUserTab(const std::string& added = "") { board.Write("user.tab", TempDir::Read(BoardUserTab) + added); }
  DoorOptions Door(std::vector<std::string> settings) {
    settings.push_back("MIRABEX_USERS=synchronet:" + board.PathOf("user.tab"));
    return {.directory = board.Dir(), .environment = settings};
  }
  void CallerIs(const std::string& first, const std::string& last) {
    board.WriteDropFile(Caller{.first = first, .last = last});
  }
};

const std::string Welcome =
    "Done checking your info.. thanks for waiting and welcome to\r\n" + Yellow + std::string(BoardName) + "\r\n";

// User 13 of the board, Deckard2, shares the real name of user 6 and the
// phone and address of user 10: the three checks report them, and their
// extra counterparts add nothing; his e-mail is empty, and he called from
// loopback.
const std::string Deckard2Findings =
    "Deckard2 - Duplicate REAL Name New User#6 & User#13\r\n"
    "Deckard2 - Duplicate Phone Number New User#10 & User#13\r\n"
    "Deckard2 - Duplicate Address New User#10 & User#13\r\n";

TEST_F(ExtraChecksTest, WithoutTheSettingTheMessageFileIsTheThreeChecksAlone) {
  UseBoardUserTab();
  CallerIs("DECKARD2", "");
  DoorProcess door(Door({}));
  EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
  EXPECT_EQ(Printable(MessageFile()),
            Printable("\r\nChecked New User Deckard2 at HH:MM:SS on MM-DD-YY\r\n" + Deckard2Findings));
}

TEST_F(ExtraChecksTest, APairTheThreeChecksReportedIsNotReportedAgain) {
  UseBoardUserTab();
  CallerIs("DECKARD2", "");
  DoorProcess door(Door({"MIRABEX_CHECKS=all"}));
  EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
  EXPECT_EQ(Printable(MessageFile()),
            Printable("\r\nChecked New User Deckard2 at HH:MM:SS on MM-DD-YY\r\n"
                      "Deckard2 - E-mail and IP checks skipped: the new user's record in the user base (synchronet) "
                      "holds no e-mail address or IP address other than loopback\r\n" +
                      Deckard2Findings));
}

// The settings file beside mirabex.cfg turns the extra checks on; the
// environment and an argument each stand over it.
TEST_F(ExtraChecksTest, TheSettingsFileTurnsThemOnAndTheEnvironmentAndAnArgumentStandOverIt) {
  UseBoardUserTab();
  CallerIs("DECKARD2", "");
  board.Write("mirabex.ini", "# the extra checks, for the sysop\r\nMIRABEX_CHECKS=all\r\n");
  const std::string all =
      "\r\nChecked New User Deckard2 at HH:MM:SS on MM-DD-YY\r\n"
      "Deckard2 - E-mail and IP checks skipped: the new user's record in the user base (synchronet) holds no e-mail "
      "address or IP address other than loopback\r\n" +
      Deckard2Findings;
  const std::string alone = "\r\nChecked New User Deckard2 at HH:MM:SS on MM-DD-YY\r\n" + Deckard2Findings;
  const struct {
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    std::string expected;
  } cases[] = {
      {{}, {"1"}, all},
      {{"MIRABEX_CHECKS="}, {"1"}, alone},
      {{}, {"1", "MIRABEX_CHECKS="}, alone},
      {{"MIRABEX_CHECKS="}, {"1", "MIRABEX_CHECKS=email,ip"}, all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    board.Write(Board::MessageFile, "");
    DoorOptions options = Door(c.environment);
    options.arguments = c.arguments;
    DoorProcess door(options);
    EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
    EXPECT_EQ(Printable(MessageFile()), Printable(c.expected));
  }
  EXPECT_EQ(board.Read("MIRABEX.LOG").find("mirabex.ini"), std::string::npos) << board.Read("MIRABEX.LOG");
}

// A caller signs up once more as "Deckard, Rick", writing his phone number
// and his street another way and giving Holden's e-mail in other capitals:
// the three checks find nothing, the extra checks find him, and the caller
// sees what a caller without findings sees. He calls from loopback, as
// every user of this board did: the IP check can say nothing, and the
// skipped-checks line says so.
TEST_F(ExtraChecksTest, TheExtraFindingsAreInTheMessageFileAndNotInTheCallersBytes) {
  UseBoardUserTab(fixture::UserTabLine(17, {"Rick Deckard", "Deckard, Rick", "1982 Tyrell Avenue", "213.555.0147", "0",
                                            "127.0.0.1", "Holden@Example.COM"}));
  CallerIs("RICK", "DECKARD");
  DoorProcess door(Door({"MIRABEX_CHECKS=all"}));
  EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
  EXPECT_EQ(Printable(MessageFile()), Printable("\r\nChecked New User Rick Deckard at HH:MM:SS on MM-DD-YY\r\n"
                                                "Rick Deckard - IP check skipped: the new user's record in the user "
                                                "base (synchronet) holds no IP address other than loopback\r\n"
                                                "Rick Deckard - Same E-mail New User#5 & User#17\r\n"
                                                "Rick Deckard - Similar REAL Name New User#6 & User#17\r\n"
                                                "Rick Deckard - Similar Phone Number New User#10 & User#17\r\n"
                                                "Rick Deckard - Similar Address New User#10 & User#17\r\n"
                                                "Rick Deckard - Similar REAL Name New User#13 & User#17\r\n"
                                                "Rick Deckard - Similar Phone Number New User#13 & User#17\r\n"
                                                "Rick Deckard - Similar Address New User#13 & User#17\r\n"));
  EXPECT_EQ(Printable(MaskRows(door.Caller())),
            Printable(Opening + LightMagenta + NameTestHeading + Welcome + Prompt + Closing));
  EXPECT_NE(door.Errors().find("findings 7"), std::string::npos) << door.Errors();
}

TEST_F(ExtraChecksTest, TheCallerIsToldTheNumbersOnlyOrNothing) {
  UseBoardUserTab();
  CallerIs("DECKARD2", "");
  {
    DoorProcess door(Door({"MIRABEX_CALLER_SEES=numbers"}));
    EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
    EXPECT_EQ(Printable(MaskRows(door.Caller())),
              Printable(Opening + Finding(LightRed, "You are already on here as User#6") +
                        Finding(Yellow, "You used the same phone number as User#10") +
                        Finding(White, "You used the same address as User#10") + NameTestHeading + "All done\r\n" +
                        Prompt + Closing));
  }
  board.Write(Board::MessageFile, "");
  DoorProcess door(Door({"MIRABEX_CALLER_SEES=nothing"}));
  EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
  EXPECT_EQ(Printable(MaskRows(door.Caller())),
            Printable(Opening + LightMagenta + NameTestHeading + Welcome + Prompt + Closing));
  EXPECT_EQ(Printable(MessageFile()),
            Printable("\r\nChecked New User Deckard2 at HH:MM:SS on MM-DD-YY\r\n" + Deckard2Findings));
}

// --- userlist duplicates -----------------------------------------------------

// What a reader of the file finds: Pris Stratton twice (3, 10), Rick Deckard
// twice (6, 13; user 2 is deleted), 3 and 6 on one phone, 4 and 6 at one
// address, 10 and 13 on one phone at one address; and the four users whose
// address is the survey answer "A friend".
TEST_F(ExtraChecksTest, DuplicatesOnTheBoardsBaseFindsItsTwoGroups) {
  UseBoardUserTab();
  const ToolRun run =
      RunUserList(board.Dir(), {"duplicates", "synchronet:" + board.PathOf("user.tab"), "--checks", "all"});
  EXPECT_EQ(run.code, 1) << run.errors;
  EXPECT_EQ(run.output,
            "2 groups of users the checks link, among 15 users\n"
            "\n"
            "Group 1: users 3, 4, 6, 10, 13\n"
            "  User#3      Replicant                 Pris Stratton\n"
            "  User#4      Gaff                      Eduardo Gaff\n"
            "  User#6      Hunter                    Rick Deckard\n"
            "  User#10     Pris                      Pris Stratton\n"
            "  User#13     Deckard2                  Rick Deckard\n"
            "    #3 & #6: same phone number\n"
            "    #3 & #10: same real name\n"
            "    #4 & #6: same address\n"
            "    #6 & #13: same real name\n"
            "    #10 & #13: same phone number, same address\n"
            "\n"
            "Group 2: users 5, 14, 15, 16\n"
            "  User#5      Holden                    Dave Holden\n"
            "  User#14     Roy                       Roy Batty\n"
            "  User#15     Batty                     Leon Batty\n"
            "  User#16     Tyrell                    Eldon Tyrell\n"
            "    #5 & #14: same address\n"
            "    #5 & #15: same address\n"
            "    #5 & #16: same address\n"
            "    #14 & #15: same address\n"
            "    #14 & #16: same address\n"
            "    #15 & #16: same address\n");
  EXPECT_EQ(run.errors, "");

  const ToolRun json = RunUserList(board.Dir(), {"duplicates", "synchronet:" + board.PathOf("user.tab"), "--json"});
  EXPECT_EQ(json.code, 1) << json.errors;
  EXPECT_TRUE(
      json.output.starts_with("{\"users\": 15, \"skipped\": [], \"groups\": [\n  {\"members\": [{\"number\": 3, "
                              "\"login\": \"Replicant\", \"real_name\": \"Pris Stratton\"}"))
      << json.output;
  EXPECT_NE(json.output.find("{\"users\": [10, 13], \"checks\": [\"same phone number\", \"same address\"]}"),
            std::string::npos)
      << json.output;
}

// Three more users give one name with blanks of their own and one e-mail:
// each pair is the name check's alike real names and the same e-mail, as the
// door names them to the sysop, never names one letter apart; and a name one
// letter from Holden's is a near pair that joins no group.
TEST_F(ExtraChecksTest, DuplicatesListsEveryPairWithEveryCheckAsTheDoorNamesIt) {
  UseBoardUserTab(fixture::UserTabLine(17, {"jsmith2", "John Smith", "", "", "0", "127.0.0.1", "js@example.org"}) +
                  fixture::UserTabLine(18, {"jsmith4", "John  Smith", "", "", "0", "127.0.0.1", "JS@example.org"}) +
                  fixture::UserTabLine(19, {"jsmith5", "John, Smith", "", "", "0", "127.0.0.1", "js@example.org"}) +
                  fixture::UserTabLine(20, {"Holdem", "Davy Holden", "", "", "0", "127.0.0.1", ""}));
  const ToolRun run =
      RunUserList(board.Dir(), {"duplicates", "synchronet:" + board.PathOf("user.tab"), "--checks", "all"});
  EXPECT_EQ(run.code, 1) << run.errors;
  EXPECT_NE(run.output.find("Group 3: users 17, 18, 19\n"
                            "  User#17     jsmith2                   John Smith\n"
                            "  User#18     jsmith4                   John  Smith\n"
                            "  User#19     jsmith5                   John, Smith\n"
                            "    #17 & #18: similar real name, same e-mail\n"
                            "    #17 & #19: similar real name, same e-mail\n"
                            "    #18 & #19: similar real name, same e-mail\n"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(
      run.output.ends_with("\nNear pair 1: users 5, 20 (in no group together)\n"
                           "  User#5      Holden                    Dave Holden\n"
                           "  User#20     Holdem                    Davy Holden\n"
                           "    #5 & #20: similar name\n"))
      << run.output;
  EXPECT_TRUE(run.output.starts_with("3 groups of users the checks link, and 1 near pair, among 19 users\n"))
      << run.output;
  const ToolRun json =
      RunUserList(board.Dir(), {"duplicates", "synchronet:" + board.PathOf("user.tab"), "--checks", "all", "--json"});
  EXPECT_NE(json.output.find("{\"users\": [18, 19], \"checks\": [\"similar real name\", \"same e-mail\"]}"),
            std::string::npos)
      << json.output;
  EXPECT_NE(json.output.find("\"pairs\": [\n  {\"members\": [{\"number\": 5, \"login\": \"Holden\", "
                             "\"real_name\": \"Dave Holden\"}, {\"number\": 20, \"login\": \"Holdem\", "
                             "\"real_name\": \"Davy Holden\"}], \"checks\": [\"similar name\"]}\n]"),
            std::string::npos)
      << json.output;
}

// One user's links alone: what the door would have said of user 6.
TEST_F(ExtraChecksTest, DuplicatesOfOneUser) {
  UseBoardUserTab();
  ToolRun run = RunUserList(board.Dir(), {"duplicates", "synchronet:" + board.PathOf("user.tab"), "--user", "6"});
  EXPECT_EQ(run.code, 1) << run.errors;
  EXPECT_EQ(run.output,
            "1 group of users the checks link, among 15 users\n"
            "\n"
            "Group 1: users 3, 4, 6, 13\n"
            "  User#3      Replicant                 Pris Stratton\n"
            "  User#4      Gaff                      Eduardo Gaff\n"
            "  User#6      Hunter                    Rick Deckard\n"
            "  User#13     Deckard2                  Rick Deckard\n"
            "    #3 & #6: same phone number\n"
            "    #4 & #6: same address\n"
            "    #6 & #13: same real name\n");
  run = RunUserList(board.Dir(), {"duplicates", "synchronet:" + board.PathOf("user.tab"), "--user", "1"});
  EXPECT_EQ(run.code, 0) << run.errors;
  EXPECT_EQ(run.output, "No group of users the checks link, among 15 users\n");
  run = RunUserList(board.Dir(), {"duplicates", "synchronet:" + board.PathOf("user.tab"), "--user", "six"});
  EXPECT_EQ(run.code, 2);
  // A number no user of the base has (a mistyped one, the deleted user 2)
  // is no clean account: exit 2, and why.
  for (const char* number : {"99", "2"}) {
    run = RunUserList(board.Dir(), {"duplicates", "synchronet:" + board.PathOf("user.tab"), "--user", number});
    EXPECT_EQ(run.code, 2) << number;
    EXPECT_EQ(run.output, "") << number;
    EXPECT_TRUE(run.errors.ends_with("userlist: synchronet:" + board.PathOf("user.tab") + ": no user " + number +
                                     " among its 15 users\n"))
        << run.errors;
  }
}

// Without SBBSCTRL, the control directory beside the data directory is the
// board's, when it holds main.ini; standard error says so.
TEST_F(ExtraChecksTest, DuplicatesFindsTheControlDirectoryBesideTheData) {
  std::filesystem::create_directories(board.PathOf("sbbs/data/user"));
  std::filesystem::create_directories(board.PathOf("sbbs/ctrl"));
  board.Write("sbbs/data/user/user.tab", TempDir::Read(BoardUserTab));
  const std::string base = "synchronet:" + board.PathOf("sbbs/data/user/user.tab");
  // No main.ini there: every field.
  ToolRun run = RunUserList(board.Dir(), {"duplicates", base});
  EXPECT_NE(run.output.find("Group 2: users 5, 14, 15, 16\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.errors, "");
  board.Write("sbbs/ctrl/main.ini", "[newuser]\nquestions=0x24df3\n");
  run = RunUserList(board.Dir(), {"duplicates", base});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.output.find("Group 2: users 5, 14, 15, 16\n"), std::string::npos) << run.output;
  const std::string control = board.PathOf("sbbs/ctrl");
  EXPECT_EQ(run.errors, "userlist: SBBSCTRL unset: using " + control + ", the control directory beside " +
                            board.PathOf("sbbs/data") +
                            "\nuserlist: phone and address checks skipped: the board asks no phone number or street "
                            "address (SBBSCTRL=" +
                            control + ": questions=0x24df3), and its address field may hold a survey answer\n");
  // The base's path as a sysop types it, "." and ".." in it.
  for (const char* typed :
       {"sbbs/data/./user/user.tab", "./sbbs/data/user/user.tab", "sbbs/ctrl/../data/user/user.tab"}) {
    run = RunUserList(board.Dir(), {"duplicates", std::string("synchronet:") + typed});
    EXPECT_TRUE(run.errors.starts_with("userlist: SBBSCTRL unset: using " + control +
                                       ", the control directory beside " + board.PathOf("sbbs/data") + "\n"))
        << typed << ": " << run.errors;
  }
  // SBBSCTRL given, as the board gives it, wins.
  run = RunUserList(board.Dir(), {"duplicates", base, "SBBSCTRL=" + board.PathOf("nothing")});
  EXPECT_NE(run.output.find("Group 2: users 5, 14, 15, 16\n"), std::string::npos) << run.output;
}

// The board's stock question set asks no phone and no street address, and
// the four "A friend" are the survey's answer: the tool compares neither,
// and says so once. A board that asks both has them compared.
TEST_F(ExtraChecksTest, DuplicatesPassesOverWhatTheBoardDoesNotAsk) {
  UseBoardUserTab();
  std::filesystem::create_directories(board.PathOf("ctrl"));
  std::filesystem::create_directories(board.PathOf("ctrl-asks"));
  board.Write("ctrl/main.ini", "[newuser]\nquestions=0x24df3\n");
  board.Write("ctrl-asks/main.ini", "[newuser]\r\nquestions = 0x24dff\r\n");
  const std::string base = "synchronet:" + board.PathOf("user.tab");
  const std::string stock = board.PathOf("ctrl");
  const std::string reason =
      "userlist: phone and address checks skipped: the board asks no phone number or street address (SBBSCTRL=" +
      stock + ": questions=0x24df3), and its address field may hold a survey answer\n";
  const std::string groups =
      "2 groups of users the checks link, among 15 users\n"
      "\n"
      "Group 1: users 3, 10\n"
      "  User#3      Replicant                 Pris Stratton\n"
      "  User#10     Pris                      Pris Stratton\n"
      "    #3 & #10: same real name\n"
      "\n"
      "Group 2: users 6, 13\n"
      "  User#6      Hunter                    Rick Deckard\n"
      "  User#13     Deckard2                  Rick Deckard\n"
      "    #6 & #13: same real name\n";
  // As an argument, as the door takes its settings.
  ToolRun run = RunUserList(board.Dir(), {"duplicates", base, "--checks", "all", "SBBSCTRL=" + stock});
  EXPECT_EQ(run.code, 1) << run.errors;
  EXPECT_EQ(run.output, groups);
  EXPECT_EQ(run.errors, reason);
  // From the environment, and the argument over it.
  run = RunUserList(board.Dir(), {"duplicates", base, "--json"}, false, {"SBBSCTRL=" + stock});
  EXPECT_EQ(run.code, 1) << run.errors;
  EXPECT_TRUE(
      run.output.starts_with("{\"users\": 15, \"skipped\": [\"phone\", \"address\"], \"not_asked\": "
                             "[\"phone\", \"address\"], \"groups\": [\n"))
      << run.output;
  EXPECT_EQ(run.output.find("\"A friend\""), std::string::npos);
  EXPECT_EQ(run.errors, reason);
  run = RunUserList(board.Dir(), {"duplicates", base, "--checks", "all", "SBBSCTRL=" + board.PathOf("ctrl-asks")},
                    false, {"SBBSCTRL=" + stock});
  EXPECT_EQ(run.code, 1) << run.errors;
  EXPECT_NE(run.output.find("Group 1: users 3, 4, 6, 10, 13\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Group 2: users 5, 14, 15, 16\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.errors, "");

  // A control directory without main.ini: every field, and one line.
  run = RunUserList(board.Dir(), {"duplicates", base, "SBBSCTRL=" + board.PathOf("nothing")});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("Group 2: users 5, 14, 15, 16\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.errors, "userlist: SBBSCTRL=" + board.PathOf("nothing") + ": cannot read " + board.PathOf("nothing") +
                            "/main.ini (No such file or directory); every field is compared\n");
}

TEST_F(ExtraChecksTest, DuplicatesShowsHowFarItHasGotOnATerminalOnly) {
  UseBoardUserTab();
  const std::vector<std::string> arguments = {"duplicates", "synchronet:" + board.PathOf("user.tab"), "--checks",
                                              "all"};
  const ToolRun quiet = RunUserList(board.Dir(), arguments);
  const ToolRun shown = RunUserList(board.Dir(), arguments, true);
  EXPECT_EQ(shown.code, 1);
  EXPECT_EQ(shown.output, quiet.output);
  EXPECT_EQ(quiet.errors, "");
  EXPECT_NE(shown.errors.find("\r\x1B[Kreading 15 users"), std::string::npos) << Printable(shown.errors);
  EXPECT_NE(shown.errors.find("\r\x1B[Klinking similar names"), std::string::npos) << Printable(shown.errors);
  EXPECT_TRUE(shown.errors.ends_with("\r\x1B[K")) << "the last progress is rubbed out: " << Printable(shown.errors);
}

TEST_F(ExtraChecksTest, DuplicatesExitsAsGrepDoes) {
  board.Write("user.tab", fixture::UserTab({{"Roy", "Roy Batty", "", ""}, {"Pris", "Pris Stratton", "", ""}}));
  const std::string base = "synchronet:" + board.PathOf("user.tab");
  ToolRun run = RunUserList(board.Dir(), {"duplicates", base, "--checks", "all"});
  EXPECT_EQ(run.code, 0) << run.errors;
  EXPECT_EQ(run.output, "No group of users the checks link, among 2 users\n");
  run = RunUserList(board.Dir(), {"duplicates", "synchronet:" + board.PathOf("missing.tab")});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.errors.find("cannot open"), std::string::npos) << run.errors;
  run = RunUserList(board.Dir(), {"duplicates", base, "--checks", "phone,fone"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.errors.find("\"fone\""), std::string::npos) << run.errors;
  run = RunUserList(board.Dir(), {"duplicates"});
  EXPECT_EQ(run.code, 2);
  fixture::MakeEnvyBase(board.PathOf("users.sqlite3"), {{1, "roy", "Roy", "Batty", ""}});
  run = RunUserList(board.Dir(), {"duplicates", "envy:" + board.PathOf("users.sqlite3"), "--checks", "ip"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.errors.find("phone, address and IP checks skipped: the user base (envy)"), std::string::npos)
      << run.errors;
}

}  // namespace
