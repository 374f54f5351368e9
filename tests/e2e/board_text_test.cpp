// The boards' own text end to end: Envy and ENiGMA½ keep UTF-8 in their
// bases and write it on their drop files (ENiGMA½ through its file-name
// sanitiser); the new user is found and checked on the board's evidence,
// his names compared as the board's own letters, and ENiGMA½'s e-mail
// addresses compared by the extra checks.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/user_base/board_bases.h"
#include "tests/e2e/board_test.h"
#include "tests/e2e/enigma_drop_files.h"
#include "tests/e2e/user_list_tool.h"
#include "tests/support/joined_lines.h"

namespace {

// Envy's door.sys of a first call, as the board writes it (52 lines, CR LF):
// the real name on line 10, the user number on line 26, the sysop's name on
// line 35 and the login on line 36.
std::string EnvyDoorSys(const std::string& real_name, int user_number, const std::string& login) {
  std::vector<std::string> lines = {"COM1:",
                                    "38400",
                                    "8",
                                    "1",
                                    "38400",
                                    "Y",
                                    "N",
                                    "Y",
                                    "Y",
                                    real_name,
                                    "Loopback City",
                                    "00-0000-0000",
                                    "00-0000-0000",
                                    "SECRET",
                                    "10",
                                    "1",
                                    "01-01-1971",
                                    "7200",
                                    "120",
                                    "GR",
                                    "25",
                                    "N",
                                    "",
                                    "",
                                    "",
                                    std::to_string(user_number),
                                    "",
                                    "0",
                                    "0",
                                    "0",
                                    "99999",
                                    "01-01-1971",
                                    "",
                                    "",
                                    "sysop",
                                    login,
                                    "none",
                                    "Y",
                                    "N",
                                    "Y",
                                    "7",
                                    "0",
                                    "01-01-1971",
                                    "00:00",
                                    "00:00",
                                    "32768",
                                    "0",
                                    "0",
                                    "0",
                                    "None.",
                                    "0",
                                    "0"};
  return JoinLines(lines, "\r\n") + "\r\n";
}

const std::string Zoe = "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m";  // Zoë Ångström, as the board keeps it

class BoardTextTest : public BoardTest {
 protected:
  DoorOptions Door(const std::string& base, std::vector<std::string> settings) {
    settings.push_back("MIRABEX_USERS=" + base);
    return {.directory = board.Dir(), .environment = settings};
  }
  void DropFile(const std::string& name, const std::string& text) { board.Write(name, text); }
};

std::string Skipped(const std::string& name, const std::string& base) {
  return name + " - Phone and address checks skipped: the user base (" + base +
         ") keeps no phone numbers or addresses\r\n";
}

// A caller whose real name has letters beyond ASCII, user 7 by the drop
// file's number and its login "zoe": checked, and the older user of that
// name is his duplicate.
TEST_F(BoardTextTest, AnEnvyUserWithAccentsIsCheckedAndHisDuplicateFound) {
  fixture::MakeEnvyBase(board.PathOf("users.sqlite3"), {{1, "sysop", "Eldon", "Tyrell", "Los Angeles"},
                                                        {3, "zoe1", "Zo\xC3\xAB", "\xC3\x85ngstr\xC3\xB6m", "Oslo"},
                                                        {5, "Deckard", "Rick", "Deckard", "Los Angeles"},
                                                        {7, "zoe", "Zo\xC3\xAB", "\xC3\x85ngstr\xC3\xB6m", "Oslo"}});
  DropFile("door.sys", EnvyDoorSys(Zoe, 7, "zoe"));
  DoorProcess door(Door("envy:users.sqlite3", {"QU_DROPFILE=door.sys"}));
  EXPECT_TRUE(door.CallerWaitsFor("Press any key to return to ")) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(Printable(MessageFile()),
            Printable("\r\nChecked New User " + Zoe + " at HH:MM:SS on MM-DD-YY\r\n" + Skipped(Zoe, "envy") + Zoe +
                      " - Duplicate REAL Name New User#3 & User#7\r\n"));
  EXPECT_NE(door.Caller().find("You are already on here as User#3 zoe1"), std::string::npos) << door.Transcript();
}

// A caller who types his name in capitals on a UTF-8 board is named with
// every letter cased, the accented ones too, in the message file and the
// door log.
TEST_F(BoardTextTest, AUtf8NameInCapitalsIsCasedForEveryLetter) {
  fixture::MakeEnvyBase(board.PathOf("users.sqlite3"), {{1, "sysop", "Eldon", "Tyrell", "Los Angeles"},
                                                        {3, "zoe1", "Zo\xC3\xAB", "\xC3\x85ngstr\xC3\xB6m", "Oslo"},
                                                        {7, "zoe", "ZO\xC3\x8B", "\xC3\x85NGSTR\xC3\x96M", "Oslo"}});
  DropFile("door.sys", EnvyDoorSys("ZO\xC3\x8B \xC3\x85NGSTR\xC3\x96M", 7, "zoe"));
  DoorProcess door(Door("envy:users.sqlite3", {"QU_DROPFILE=door.sys"}));
  EXPECT_TRUE(door.CallerWaitsFor("Press any key to return to ")) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(Printable(MessageFile()),
            Printable("\r\nChecked New User " + Zoe + " at HH:MM:SS on MM-DD-YY\r\n" + Skipped(Zoe, "envy") + Zoe +
                      " - Duplicate REAL Name New User#3 & User#7\r\n"));
  ExpectTheLogLineHas("  caller " + Zoe + "  exit 0 ");
}

// On a code page 437 board the same bytes, and the code page's own letters,
// are cased "a" to "z" only, as ever; so are the names of a user.lst of
// UTF-8 (MIRABEX_CHARSET=utf8), which its comparisons rely on: the caller
// is found in it.
TEST_F(BoardTextTest, ACodePage437BoardOrAUserLstCasesOnlyAToZ) {
  const struct {
    const char* first;
    const char* last;
    const char* name;
    std::vector<std::string> settings;
  } cases[] = {
      {"ZO\xC3\x8B", "\xC3\x85NGSTR\xC3\x96M", "Zo\xC3\x8B \xC3\x85ngstr\xC3\x96m", {}},
      {"ZO\x89", "\x8FNGSTR\x99M", "Zo\x89 \x8Fngstr\x99m", {}},
      {"ZO\xC3\x8B", "\xC3\x85NGSTR\xC3\x96M", "Zo\xC3\x8B \xC3\x85ngstr\xC3\x96m", {"MIRABEX_CHARSET=utf8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board list_board;
    std::vector<ListedUser> users = StandardUsers();
    const std::string listed = std::string(c.first) + " " + c.last;
    users.push_back({static_cast<std::int16_t>(users.size() + 1), listed, listed, "1 Fjord Road, Oslo", "555-0199"});
    list_board.WriteUserList(users);
    list_board.WriteDropFile({.first = c.first, .last = c.last});
    DoorProcess door({.directory = list_board.Dir(), .environment = c.settings});
    EXPECT_TRUE(door.CallerWaitsFor("Press any key to return to ")) << door.Transcript();
    door.CallerSends(" ");
    EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
    const std::string messages = list_board.Read(Board::MessageFile);
    EXPECT_NE(messages.find(std::string("Checked New User ") + c.name + " at "), std::string::npos)
        << Printable(messages);
    EXPECT_EQ(messages.find("not in the user list"), std::string::npos) << Printable(messages);
    EXPECT_NE(list_board.Read("MIRABEX.LOG").find(std::string("  caller ") + c.name + "  exit 0 "), std::string::npos)
        << Printable(list_board.Read("MIRABEX.LOG"));
  }
}

// ENiGMA½ writes "J.F. Sebastian Jr." on its DOOR.SYS as "J.F. Sebastian
// Jr", his login of the same words too: {userId} names him all the same.
TEST_F(BoardTextTest, AnEnigmaNameThroughTheBoardsSanitiserKeepsItsNumber) {
  fixture::MakeEnigmaBase(board.PathOf("user.sqlite3"), {{1, "sysop", "Eldon", "Tyrell", "Los Angeles"},
                                                         {4, "Sebastian", "J.F.", "Sebastian", "Los Angeles"},
                                                         {11, "J.F. Sebastian Jr.", "J.F.", "Sebastian Jr.", "LA"}});
  DropFile("DOOR.SYS", EnigmaDoorSys("J.F. Sebastian Jr", "J.F. Sebastian Jr", 11));
  DoorProcess door(Door("enigma:user.sqlite3", {"QU_DROPFILE=DOOR.SYS", "MIRABEX_USER_NUMBER=11"}));
  EXPECT_TRUE(door.CallerWaitsFor("Press any key to return to ")) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  const std::string name = "J.f. Sebastian Jr";
  EXPECT_EQ(Printable(MessageFile()),
            Printable("\r\nChecked New User " + name + " at HH:MM:SS on MM-DD-YY\r\n" + Skipped(name, "enigma") + name +
                      " - Illegal Charactors in Username.\r\n" + name + " - Illegal Charactors in Username.\r\n" +
                      name + " - Illegal Charactors in Username.\r\n"));
}

// ENiGMA½'s logins are free text: "Zoë" holds one illegal character, not
// the two bytes of its UTF-8.
TEST_F(BoardTextTest, AnIllegalLetterOfAUtf8LoginIsOneCharacter) {
  fixture::MakeEnigmaBase(board.PathOf("user.sqlite3"),
                          {{1, "sysop", "Eldon", "Tyrell", "Los Angeles"},
                           {5, "Zo\xC3\xAB", "Zo\xC3\xAB", "\xC3\x85ngstr\xC3\xB6m", "Oslo"}});
  DropFile("DOOR.SYS", EnigmaDoorSys(Zoe, "Zo\xC3\xAB", 5));
  DoorProcess door(Door("enigma:user.sqlite3", {"QU_DROPFILE=DOOR.SYS"}));
  EXPECT_TRUE(door.CallerWaitsFor("Press any key to return to ")) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(Printable(MessageFile()),
            Printable("\r\nChecked New User " + Zoe + " at HH:MM:SS on MM-DD-YY\r\n" + Skipped(Zoe, "enigma") + Zoe +
                      " - Illegal Charactors in Username.\r\n"));
}

// ENiGMA½ refuses an e-mail address already in use only when it is the same
// to the letter: "roy@tyrell.EXAMPLE" got in beside "roy@tyrell.example".
TEST_F(BoardTextTest, EnigmaEmailsEqualButForCaseAreLinked) {
  std::vector<fixture::BoardUser> users = {{1, "sysop", "Eldon", "Tyrell", "Los Angeles"},
                                           {2, "Roy", "Roy", "Batty", "Los Angeles", "roy@tyrell.example"},
                                           {3, "Pris", "Pris", "Stratton", "Los Angeles", "pris@tyrell.example"},
                                           {6, "Nexus Six", "Nexus", "Six", "Los Angeles", "roy@tyrell.EXAMPLE"}};
  fixture::MakeEnigmaBase(board.PathOf("user.sqlite3"), users);
  DropFile("DOOR.SYS", EnigmaDoorSys("Nexus Six", "Nexus Six", 6));
  DoorProcess door(Door("enigma:user.sqlite3", {"QU_DROPFILE=DOOR.SYS", "MIRABEX_CHECKS=email"}));
  EXPECT_TRUE(door.CallerWaitsFor("Press any key to return to ")) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(Printable(MessageFile()),
            Printable("\r\nChecked New User Nexus Six at HH:MM:SS on MM-DD-YY\r\n" + Skipped("Nexus Six", "enigma") +
                      "Nexus Six - Same E-mail New User#2 & User#6\r\n"));

  const ToolRun run =
      RunUserList(board.Dir(), {"duplicates", "enigma:" + board.PathOf("user.sqlite3"), "--checks", "email"});
  EXPECT_EQ(run.code, 1) << run.errors;
  EXPECT_NE(run.output.find("    #2 & #6: same e-mail"), std::string::npos) << run.output;
}

// Two users whose names are of letters code page 437 lacks: two names, not
// one name of stand-ins.
TEST_F(BoardTextTest, TwoNamesOfLettersCodePage437LacksAreNoDuplicates) {
  const std::string han_meimei = "\xE9\x9F\xA9 \xE6\xA2\x85";  // 韩 梅
  fixture::MakeEnvyBase(board.PathOf("users.sqlite3"), {{1, "sysop", "Eldon", "Tyrell", "Los Angeles"},
                                                        {3, "lilei", "\xE6\x9D\x8E", "\xE9\x9B\xB7", "Beijing"},
                                                        {7, "hanmei", "\xE9\x9F\xA9", "\xE6\xA2\x85", "Beijing"}});
  DropFile("door.sys", EnvyDoorSys(han_meimei, 7, "hanmei"));
  DoorProcess door(Door("envy:users.sqlite3", {"QU_DROPFILE=door.sys"}));
  EXPECT_TRUE(door.CallerWaitsFor("Press any key to return to ")) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(Printable(MessageFile()), Printable("\r\nChecked New User " + han_meimei + " at HH:MM:SS on MM-DD-YY\r\n" +
                                                Skipped(han_meimei, "envy") + "\r\nNo matches for new user " +
                                                han_meimei + " at HH:MM:SS on MM-DD-YY\r\n"));
}

// `userlist duplicates` compares the names as the door does: the two Zoës
// are one name, the two names of letters code page 437 lacks are two; the
// JSON gives the board's UTF-8 once.
TEST_F(BoardTextTest, DuplicatesComparesTheBoardsOwnLetters) {
  fixture::MakeEnvyBase(board.PathOf("users.sqlite3"), {{1, "sysop", "Eldon", "Tyrell", "Los Angeles"},
                                                        {3, "lilei", "\xE6\x9D\x8E", "\xE9\x9B\xB7", "Beijing"},
                                                        {4, "zoe1", "Zo\xC3\xAB", "\xC3\x85ngstr\xC3\xB6m", "Oslo"},
                                                        {7, "hanmei", "\xE9\x9F\xA9", "\xE6\xA2\x85", "Beijing"},
                                                        {8, "zoe", "ZO\xC3\x8B", "\xC3\x85NGSTR\xC3\x96M", "Oslo"}});
  const ToolRun run = RunUserList(board.Dir(), {"duplicates", "envy:" + board.PathOf("users.sqlite3"), "--json"});
  EXPECT_EQ(run.code, 1) << run.errors;
  EXPECT_NE(run.output.find("{\"members\": [{\"number\": 4, \"login\": \"zoe1\", \"real_name\": \"" + Zoe +
                            "\"}, {\"number\": 8,"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("{\"users\": [4, 8], \"checks\": [\"same real name\"]}"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\"number\": 3"), std::string::npos) << run.output;
}

// The in-use notice with the holder's name as the board keeps it (UTF-8):
// a UTF-8 caller reads it encoded once, a code page 437 caller in code page
// 437; the semaphore keeps the board's own text.
TEST_F(BoardTextTest, TheInUseNoticeNamesAUtf8HolderOnceEncoded) {
  const std::string anna =
      "\xC3\x85nna \xC3\x96"
      "berg";  // Ånna Öberg
  fixture::MakeEnvyBase(board.PathOf("users.sqlite3"), {{1, "sysop", "Eldon", "Tyrell", "Los Angeles"}});
  DropFile("door.sys", EnvyDoorSys("Ren\xC3\xA9"
                                   "e Dupr\xC3\xA9",
                                   8, "renee"));
  const OtherNode other_node(board, anna);
  ASSERT_TRUE(other_node.Holds());
  const std::string played_by = " is currently being played by ";
  for (const bool utf8 : {true, false}) {
    std::vector<std::string> settings = {"QU_DROPFILE=door.sys"};
    if (utf8) settings.push_back("QU_CALLER_CHARSET=utf8");
    DoorProcess door(Door("envy:users.sqlite3", settings));
    ASSERT_TRUE(door.CallerWaitsFor("Hit RETURN to continue :")) << door.Transcript();
    door.CallerSends("\r");
    EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
    const std::string name = utf8 ? anna
                                  : std::string(
                                        "\x8Fnna \x99"
                                        "berg");
    EXPECT_NE(door.Caller().find(played_by + name + " on another node."), std::string::npos)
        << utf8 << "\n"
        << Printable(door.Caller());
    // The sysop's screen is code page 437 cells either way.
    EXPECT_NE(door.Local().find(played_by + "\x8Fnna \x99"
                                            "berg on another node."),
              std::string::npos)
        << utf8 << "\n"
        << Printable(door.Local());
  }
  EXPECT_EQ(board.Read("MIRABEX.ON"), other_node.Text());
  EXPECT_NE(MessageFile().find("the door was in use on another node by " + anna), std::string::npos)
      << Printable(MessageFile());
}

// A Synchronet board whose base keeps UTF-8 (MIRABEX_CHARSET=utf8): the
// names compare as its letters, the message file keeps its UTF-8, and the
// telegram, which the board shows as code page 437, is code page 437.
TEST_F(BoardTextTest, ATelegramIsCodePage437WhateverTheBoardKeeps) {
  board.Write("user.tab", fixture::UserTab({{"Sysop", "Sam Keller", "", ""},
                                            {"Chloe", "Chlo\xC3\xA9 Bront\xC3\xAB", "", ""},
                                            {"Chloe2", "CHLO\xC3\x89 BRONT\xC3\x8B", "", ""}}));
  board.WriteDropFile({.first = "CHLO\xC3\x89", .last = "BRONT\xC3\x8B"});
  std::filesystem::create_directories(board.PathOf("data/msgs"));
  DoorProcess door(
      Door("synchronet:user.tab", {"MIRABEX_CHARSET=utf8", "MIRABEX_NOTIFY=synchronet:" + board.PathOf("data/")}));
  EXPECT_TRUE(door.CallerWaitsFor("Press any key to return to ")) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  const std::string name = "Chlo\xC3\xA9 Bront\xC3\xAB";
  EXPECT_NE(MessageFile().find(name + " - Duplicate REAL Name New User#2 & User#3"), std::string::npos)
      << Printable(MessageFile());
  const std::string telegram = board.Read("data/msgs/0001.msg");
  EXPECT_NE(telegram.find("Chlo\x82 Bront\x89 - Duplicate REAL Name New User#2 & User#3"), std::string::npos)
      << Printable(telegram);
}

// Envy's mail and the message file carry the board's own "Chloé".
TEST_F(BoardTextTest, TheEnvyMailAndTheMessageFileCarryTheBoardsOwnName) {
  const std::string chloe = "Chlo\xC3\xA9 Bront\xC3\xAB";  // Chloé Brontë
  fixture::MakeEnvyBase(board.PathOf("users.sqlite3"), {{1, "sysop", "Eldon", "Tyrell", "Los Angeles"},
                                                        {4, "chloe1", "Chlo\xC3\xA9", "Bront\xC3\xAB", "Haworth"},
                                                        {9, "chloe", "CHLO\xC3\x89", "BRONT\xC3\x8B", "Haworth"}});
  std::filesystem::create_directories(board.PathOf("data"));
  {
    fixture::Database mail(board.PathOf("data/email.sqlite3"));
    mail.Exec(
        "CREATE TABLE email(id INTEGER PRIMARY KEY, sender TEXT COLLATE NOCASE, recipient TEXT COLLATE NOCASE, "
        "subject TEXT, body TEXT, date INTEGER, seen INTEGER)");
  }
  DropFile("door.sys", EnvyDoorSys(chloe, 9, "chloe"));
  DoorProcess door(Door("envy:users.sqlite3", {"QU_DROPFILE=door.sys", "QU_CALLER_CHARSET=utf8",
                                               "MIRABEX_NOTIFY=envy:" + board.PathOf("data") + ":sysop"}));
  EXPECT_TRUE(door.CallerWaitsFor("Press any key to return to ")) << door.Transcript();
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  const std::string finding = chloe + " - Duplicate REAL Name New User#4 & User#9";
  EXPECT_NE(MessageFile().find(finding), std::string::npos) << Printable(MessageFile());
  EXPECT_NE(door.Caller().find("You are already on here as User#4 chloe1"), std::string::npos) << door.Transcript();

  fixture::Database mail(board.PathOf("data/email.sqlite3"));
  sqlite3_stmt* row = nullptr;
  sqlite3_prepare_v2(mail.Handle(), "SELECT subject, body FROM email", -1, &row, nullptr);
  ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
  const std::string subject = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
  const std::string body = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
  sqlite3_finalize(row);
  // Encoded once: no "├⌐" of a UTF-8 byte taken for code page 437.
  // The subject names the new user as the base keeps him.
  EXPECT_NE(subject.find("New user chloe (CHLO\xC3\x89 BRONT\xC3\x8B, #9)"), std::string::npos) << Printable(subject);
  EXPECT_EQ((subject + body).find("\xE2\x94\x9C"), std::string::npos) << Printable(subject + body);
  EXPECT_NE(body.find(finding), std::string::npos) << Printable(body);
}

}  // namespace
