// The checks on the user base a Synchronet board wrote itself (16 users,
// user 2 deleted, users 5 and 14 to 16 registered with the stock question
// set: no phone, and "A friend" in the street-address field): what the
// board does not ask is not compared; and, with no user-base setting and no
// user.lst, the base SBBSDATA names is read.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "app/user_base/synchronet_questions.h"
#include "platform/dos/settings.h"
#include "platform/dos/settings_testing.h"
#include "tests/app/app_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class SynchronetBoardTest : public UserCheckTest {
 protected:
  void SetUp() override {
    UserCheckTest::SetUp();
    for (const char* name : {"MIRABEX_USERS", "SBBSCTRL", "SBBSDATA", "QU_LOG"}) unsetenv(name);
    dos::ResetSettingProblemsForTest();
    std::filesystem::create_directories("data/user");
    std::filesystem::create_directories("ctrl");
    std::filesystem::copy_file(std::string(MIRABEX_SOURCE_DIR) + "/tests/app/user_base/data/synchronet/user.tab",
                               "data/user/user.tab");
  }
  void TearDown() override {
    for (const char* name : {"MIRABEX_USERS", "SBBSCTRL", "SBBSDATA"}) unsetenv(name);
    UserCheckTest::TearDown();
  }

  // The board's own base, named by MIRABEX_USERS.
  static void UseTheBoardsBase() { setenv("MIRABEX_USERS", "synchronet:data/user/user.tab", 1); }
  // The board's question set: its ctrl/main.ini, found through SBBSCTRL.
  static void BoardAsks(const std::string& main_ini) {
    TempDir::Write("ctrl/main.ini", main_ini);
    setenv("SBBSCTRL", "ctrl", 1);
  }
  // The caller as the board's DORINFO1.DEF gives him: his alias.
  static void Caller(std::string_view alias) {
    Session.UserFirstName = alias;
    Session.UserLastName.Clear();
    Session.UserName = alias;
  }
  std::optional<int> RunChecks() {
    return EndOf([] {
      FindNewUser();
      CheckDuplicates();
      CheckNameCharacters();
    });
  }
  static std::string SettingProblems() {
    std::string lines;
    for (const dos::SettingProblem& problem : dos::TakeSettingProblems()) lines += dos::ProblemLine(problem) + "\n";
    return lines;
  }
};

// New user 15 ("Batty", no phone, "A friend" as address) after 5, 14 and 16
// gave the same answer.
constexpr const char* FriendsAddressFindings =
    "Batty - Duplicate Address New User#5 & User#15\r\n"
    "Batty - Duplicate Address New User#14 & User#15\r\n"
    "Batty - Duplicate Address New User#16 & User#15\r\n";

TEST_F(SynchronetBoardTest, TheStockQuestionSetAsksNoAddressAndNoPhone) {
  TempDir::Write("ctrl/main.ini", "[newuser]\nquestions=0x24df3\n");
  setenv("SBBSCTRL", (dir_.Path() + "/ctrl/").c_str(), 1);
  UseTheBoardsBase();
  Caller("BATTY");
  EXPECT_EQ(RunChecks(), std::nullopt);
  EXPECT_EQ(NewUser.NewUserNumber, 15);
  EXPECT_EQ(TempDir::Read("user.msg"),
            "Batty - Phone and address checks skipped: the board asks no phone number or street address, and its "
            "address field may hold a survey answer\r\n");
  EXPECT_FALSE(Check.FindingReported);
  EXPECT_EQ(SettingProblems(), "");
}

TEST_F(SynchronetBoardTest, WithoutTheBoardsQuestionsEveryFieldIsCompared) {
  UseTheBoardsBase();
  Caller("BATTY");
  // No SBBSCTRL: as always; the empty phone is not compared.
  EXPECT_EQ(RunChecks(), std::nullopt);
  EXPECT_EQ(TempDir::Read("user.msg"),
            std::string("Batty - Phone check skipped: the new user's record in the user base (synchronet) holds no "
                        "phone number\r\n") +
                FriendsAddressFindings);
  EXPECT_EQ(SettingProblems(), "");

  // SBBSCTRL without a main.ini: the same, and one door-log line.
  TempDir::Write("user.msg", "");
  setenv("SBBSCTRL", "ctrl", 1);
  EXPECT_EQ(RunChecks(), std::nullopt);
  EXPECT_NE(TempDir::Read("user.msg").find(FriendsAddressFindings), std::string::npos);
  const std::string problems = SettingProblems();
  EXPECT_TRUE(problems.starts_with("Setting SBBSCTRL=ctrl: cannot read ")) << problems;
  EXPECT_NE(problems.find("main.ini (No such file or directory); every field of the new user is compared"),
            std::string::npos)
      << problems;
}

TEST_F(SynchronetBoardTest, ABoardThatAsksForPhoneAndAddressHasThemCompared) {
  // 0x24df3 with bits 2 and 3 turned on, as the guide has it.
  BoardAsks("[newuser]\r\nquestions = 0x24dff\r\n");
  UseTheBoardsBase();
  // User 13 gave the real name of user 6, and the address and phone of
  // user 10 (and of the deleted user 2).
  Caller("DECKARD2");
  EXPECT_EQ(RunChecks(), std::nullopt);
  EXPECT_EQ(TempDir::Read("user.msg"),
            "Deckard2 - Duplicate REAL Name New User#6 & User#13\r\n"
            "Deckard2 - Duplicate Phone Number New User#10 & User#13\r\n"
            "Deckard2 - Duplicate Address New User#10 & User#13\r\n");
}

TEST_F(SynchronetBoardTest, ABoardThatAsksNoRealNameHasNoneCompared) {
  BoardAsks("[newuser]\nquestions=0x0\n");
  UseTheBoardsBase();
  Caller("DECKARD2");
  EXPECT_EQ(RunChecks(), std::nullopt);
  EXPECT_EQ(TempDir::Read("user.msg"),
            "Deckard2 - Real name, phone and address checks skipped: the board asks no real name, phone number or "
            "street address, and its address field may hold a survey answer\r\n");
}

TEST(SynchronetQuestions, FromMainIni) {
  struct Case {
    const char* ini;
    bool known;
    std::uint32_t bits;
    const char* fault;
  };
  const Case cases[] = {
      {"[newuser]\nquestions=0x24df3\n", true, 0x24df3, ""},
      {"; stock\n[NewUser]\r\n  Questions = 0X24DF3  \r\n", true, 0x24df3, ""},
      {"[newuser]\nquestions=151027\n", true, 151027, ""},
      {"[system]\nquestions=0x4\n[newuser]\nalias=true\n", false, 0, ""},
      {"[newuser]\n;questions=0x4\n", false, 0, ""},
      {"", false, 0, ""},
      {"[newuser]\nquestions=UQ_REALNAME\n", false, 0, "[newuser] questions=UQ_REALNAME is no number"},
      {"[newuser]\nquestions=0x123456789\n", false, 0, "[newuser] questions=0x123456789 is no number"},
      {"[newuser]\nquestions=\n", false, 0, "[newuser] questions= is no number"},
  };
  for (const Case& c : cases) {
    std::string fault;
    const SynchronetQuestions questions = ParseSynchronetQuestions(c.ini, fault);
    EXPECT_EQ(questions.Known, c.known) << c.ini;
    EXPECT_EQ(questions.Bits, c.bits) << c.ini;
    EXPECT_EQ(fault, c.fault) << c.ini;
  }
  SynchronetQuestions stock{true, 0x24df3};
  EXPECT_TRUE(stock.Asks(synchronet_question::RealName));
  EXPECT_FALSE(stock.Asks(synchronet_question::Phone));
  EXPECT_FALSE(stock.Asks(synchronet_question::Address));
  EXPECT_TRUE(SynchronetQuestions{}.Asks(synchronet_question::Address));
}

// A FIFO in main.ini's place is no main.ini: the door is told so at once and
// compares every field (it used to wait on the FIFO for a writer, for ever).
TEST(SynchronetQuestions, AFifoAsMainIniHoldsNobody) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("main.ini", 0600), 0);
  std::string problem;
  auto read = std::async(std::launch::async, [&] { return SynchronetQuestionsIn(dir.Path(), problem); });
  const bool answered = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!answered) ::close(::open("main.ini", O_WRONLY));  // lets a reader held in the open go
  EXPECT_TRUE(answered);
  EXPECT_FALSE(read.get().Known);
  EXPECT_NE(problem.find("main.ini (not a regular file)"), std::string::npos) << problem;
}

// No MIRABEX_USERS and no user.lst: SBBSDATA's user/user.tab, named in the
// door log. A user.lst that is there is read as always.
TEST_F(SynchronetBoardTest, SbbsDataAloneNamesTheBase) {
  setenv("SBBSDATA", (dir_.Path() + "/data/").c_str(), 1);
  Caller("DECKARD2");
  EXPECT_EQ(RunChecks(), std::nullopt);
  EXPECT_EQ(NewUser.NewUserNumber, 13);
  EXPECT_NE(TempDir::Read("user.msg").find("Deckard2 - Duplicate REAL Name New User#6 & User#13\r\n"),
            std::string::npos);
  EXPECT_EQ(TempDir::Read("MIRABEX.LOG").find("User base synchronet:" + dir_.Path() + "/data/user/user.tab (SBBSDATA"),
            21u)
      << TempDir::Read("MIRABEX.LOG");

  TempDir::Write("user.msg", "");
  TempDir::Write("user.lst", UserRecord("Deckard2", "Rick D", "1 Road", "555-1", 1) +
                                 UserRecord("Other", "Rick D", "2 Road", "555-2", 2));
  EXPECT_EQ(RunChecks(), std::nullopt);
  EXPECT_EQ(NewUser.NewUserNumber, 1);
  EXPECT_EQ(TempDir::Read("user.msg"), "Deckard2 - Duplicate REAL Name New User#2 & User#1\r\n");
}

}  // namespace
