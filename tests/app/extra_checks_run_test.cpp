// The extra checks (MIRABEX_CHECKS) and what the caller is told
// (MIRABEX_CALLER_SEES) in the duplicate check: the extra findings are the
// sysop's lines alone, after the findings of the three checks of the same
// user, and a pair those three reported is not reported again.
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/door_settings.h"
#include "platform/dos/settings.h"
#include "tests/app/app_fixture.h"
#include "tests/app/user_base/board_bases.h"

namespace {

// Each test starts with the three variables unset. A test can call RunChecks more than once, but
// user.msg and the variables keep their contents between such calls, so tests that loop empty the
// file and set the variables again themselves.
class ExtraChecksRunTest : public UserCheckTest {
 protected:
  void SetUp() override {
    UserCheckTest::SetUp();
    // A value inherited from the shell that starts the tests would change which checks run and so
    // the exact texts compared below.
    for (const char* name : Settings) unsetenv(name);
    // The result is dropped on purpose: problems noted earlier must not reach the tests that
    // expect this list to be empty.
    dos::TakeSettingProblems();
  }
  void TearDown() override {
    // setenv acts on the whole process, so a value left here would still hold in the next test.
    for (const char* name : Settings) unsetenv(name);
    UserCheckTest::TearDown();
  }
  // The last argument, 1, lets a value replace an earlier one, which the loops below need when
  // they set the same name on every pass.
  static void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

  // The first and the third check, as the run makes them.
  std::optional<int> RunChecks(std::string_view caller) {
    // Neither check takes an argument, so the caller's name has to be in Session before they run.
    Session.UserName = caller;
    // EndOf gives the exit code if the code inside ends the program, and nullopt if it returns.
    // The tests therefore expect nullopt to show that a finding never ends the run.
    return EndOf([] {
      // The new user has to be found first: the duplicate check names that user's number, such as
      // User#57, in every finding.
      FindNewUser();
      CheckDuplicates();
    });
  }

  // SetUp and TearDown both walk this list, so a test that sets a further variable needs its name
  // added here.
  static constexpr const char* Settings[] = {"MIRABEX_USERS", "MIRABEX_CHECKS", "MIRABEX_CALLER_SEES"};
};

// Pat Newcomer (57) has signed up again; user 12 is the same person written
// another way, user 13 shares his phone number byte for byte.
void WriteDodgingList() {
  // The arguments are alias, real name, address, phone and number. User 12 differs from user 57
  // only in spelling: "(555) 1234" against "555-1234", "1 main st." against "1 Main Street". User
  // 14 is a near miss: one letter more in the name, another house number and another last phone
  // digit, so only the name counts as similar.
  TempDir::Write("user.lst", UserRecord("Patty", "Newcomer, Pat", "1 main st.", "(555) 1234", 12) +
                                 UserRecord("Other", "Someone Else", "9 Far Road", "555-1234", 13) +
                                 UserRecord("Stranger", "Pat Newcomers", "2 Main Street", "555-1235", 14) +
                                 UserRecord("Pat Newcomer", "Pat Newcomer", "1 Main Street", "555-1234", 57));
}

TEST_F(ExtraChecksRunTest, TheExtraFindingsAreTheSysopsLinesAlone) {
  WriteDodgingList();
  Set("MIRABEX_CHECKS", "all");
  EXPECT_EQ(RunChecks("Pat Newcomer"), std::nullopt);
  // The skipped checks come first, then the findings in the order of the user list. User 13 has a
  // Duplicate Phone Number line and no Similar one, because that pair was already reported by the
  // standard check.
  EXPECT_EQ(TempDir::Read("user.msg"),
            "Pat Newcomer - E-mail and IP checks skipped: the user base (userlst) keeps no e-mail addresses or IP "
            "addresses\r\n"
            "Pat Newcomer - Similar REAL Name New User#12 & User#57\r\n"
            "Pat Newcomer - Similar Phone Number New User#12 & User#57\r\n"
            "Pat Newcomer - Similar Address New User#12 & User#57\r\n"
            "Pat Newcomer - Duplicate Phone Number New User#13 & User#57\r\n"
            "Pat Newcomer - Similar Name New User#14 & User#57\r\n");
  // Of the five findings the caller sees only the one with user 13, and that user is shown by
  // alias, not by real name.
  EXPECT_EQ(Screen(), "You used the same phone number as User#13 Other\r\nInforming John Sysop\r\n\r\n");
  EXPECT_TRUE(Check.FindingReported);
  EXPECT_TRUE(Check.CallerToldFinding);
  // Three findings for user 12 and one for user 14 make 4. The phone number shared with user 13
  // brings FindingCount to 5, and the line about skipped checks is not counted.
  EXPECT_EQ(Check.SysopOnlyFindings, 4);
  EXPECT_EQ(Check.FindingCount, 5);
}

TEST_F(ExtraChecksRunTest, OnlyTheChecksNamedAreMade) {
  WriteDodgingList();
  // The space after the comma and the capital P must not matter. The findings still come with
  // phone before address, so their order does not follow the order in the setting.
  Set("MIRABEX_CHECKS", "address, Phone");
  EXPECT_EQ(RunChecks("Pat Newcomer"), std::nullopt);
  // User 14 is missing because the name check was not asked for. The line about skipped e-mail and
  // IP checks is missing for the same reason.
  EXPECT_EQ(TempDir::Read("user.msg"),
            "Pat Newcomer - Similar Phone Number New User#12 & User#57\r\n"
            "Pat Newcomer - Similar Address New User#12 & User#57\r\n"
            "Pat Newcomer - Duplicate Phone Number New User#13 & User#57\r\n");
  EXPECT_TRUE(dos::TakeSettingProblems().empty());
}

TEST_F(ExtraChecksRunTest, AWordThatIsNoCheckIsTheSettingsProblemAndTheOthersAreMade) {
  WriteDodgingList();
  // The wrong word must not take the valid one with it: phone is still checked.
  Set("MIRABEX_CHECKS", "phone,fone");
  EXPECT_EQ(RunChecks("Pat Newcomer"), std::nullopt);
  EXPECT_NE(TempDir::Read("user.msg").find("Similar Phone Number New User#12"), std::string::npos);
  // The start-up names it.
  RegisterDoorSettings();
  // The quotation marks are part of the search, so the text has to single out the wrong word and
  // not merely repeat the whole value.
  EXPECT_NE(dos::SettingValueProblem("MIRABEX_CHECKS", "phone,fone").find("\"fone\""), std::string::npos);
}

TEST_F(ExtraChecksRunTest, OnlyExtraFindingsLeaveTheCallerUntold) {
  // User 12 has no address or phone and writes the real name the other way round, so the three
  // standard checks find nothing and only the extra name check matches.
  TempDir::Write("user.lst", UserRecord("Patty", "Newcomer, Pat", "", "", 12) +
                                 UserRecord("Pat Newcomer", "Pat Newcomer", "1 Main Street", "555-1234", 57));
  Set("MIRABEX_CHECKS", "name");
  EXPECT_EQ(RunChecks("Pat Newcomer"), std::nullopt);
  EXPECT_EQ(TempDir::Read("user.msg"), "Pat Newcomer - Similar REAL Name New User#12 & User#57\r\n");
  EXPECT_EQ(Screen(), "");
  // The flag stays false although user.msg has a line: a finding of the extra checks alone is
  // counted in SysopOnlyFindings and does not set it.
  EXPECT_FALSE(Check.FindingReported);
  EXPECT_FALSE(Check.CallerToldFinding);
  EXPECT_EQ(Check.SysopOnlyFindings, 1);
}

// Synchronet keeps the e-mail and the IP address of the last call.
TEST_F(ExtraChecksRunTest, SynchronetsEMailAndIpAddress) {
  // Users are numbered by their place in the table, so Nexus is user 4. Roy's e-mail address
  // differs from that of Nexus only in capitals and must match. Roy's loopback address and Leon's
  // empty e-mail must give no finding.
  TempDir::Write("user.tab", fixture::UserTab({
                                 {"Holden", "Dave Holden", "A friend", "", "0", "203.0.113.5", "holden@example.com"},
                                 {"Roy", "Roy Batty", "", "", "0", "127.0.0.1", "HOLDEN@example.com"},
                                 {"Leon", "Leon Kowalski", "", "", "0", "203.0.113.5", ""},
                                 {"Nexus", "Nexus Six", "", "", "0", "203.0.113.5", "holden@example.com"},
                             }));
  Set("MIRABEX_USERS", "synchronet:user.tab");
  Set("MIRABEX_CHECKS", "email,ip");
  EXPECT_EQ(RunChecks("Nexus"), std::nullopt);
  // The first line names phone and address although the setting asks only for email and ip: the
  // standard checks need those fields too, and the record of Nexus has neither.
  EXPECT_EQ(TempDir::Read("user.msg"),
            "Nexus - Phone and address checks skipped: the new user's record in the user base (synchronet) holds no "
            "phone number or address\r\n"
            "Nexus - Same E-mail New User#1 & User#4\r\n"
            "Nexus - Same IP Address New User#1 & User#4\r\n"
            "Nexus - Same E-mail New User#2 & User#4\r\n"
            "Nexus - Same IP Address New User#3 & User#4\r\n");
  EXPECT_EQ(Screen(), "");
}

TEST_F(ExtraChecksRunTest, AnEMailOrIpTheNewUserHasNotIsNamedAsSkipped) {
  // Both users have an empty e-mail address. Two empty fields are no match, so no Same E-mail line
  // may appear.
  TempDir::Write("user.tab", fixture::UserTab({
                                 {"Holden", "Dave Holden", "", "", "0", "127.0.0.1", ""},
                                 {"Nexus", "Nexus Six", "", "", "0", "", ""},
                             }));
  Set("MIRABEX_USERS", "synchronet:user.tab");
  Set("MIRABEX_CHECKS", "email,ip,phone");
  EXPECT_EQ(RunChecks("Nexus"), std::nullopt);
  // The four missing fields are named together in one line, whether a standard check or an extra
  // one needs them.
  EXPECT_EQ(TempDir::Read("user.msg"),
            "Nexus - Phone, address, e-mail and IP checks skipped: the new user's record in the user base "
            "(synchronet) holds no phone number, address, e-mail address or IP address\r\n");
}

// A new user who called from loopback (locally, or through a proxy) shares
// that address with every other such caller: the check can say nothing,
// and the skipped-checks line names it; a loopback address of another user
// makes no finding either.
TEST_F(ExtraChecksRunTest, ALoopbackAddressOfTheNewUserIsNamedAsSkipped) {
  for (const char* ip : {"127.0.0.1", "127.8.9.10", "::1", "::ffff:127.0.0.1", "localhost"}) {
    // Emptied on each pass because the whole file is compared with the one expected line.
    TempDir::Write("user.msg", "");
    TempDir::Write("user.tab", fixture::UserTab({
                                   {"Holden", "Dave Holden", "", "", "0", ip, ""},
                                   {"Nexus", "Nexus Six", "1 Main St", "555-0101", "0", ip, "nexus@example.com"},
                               }));
    Set("MIRABEX_USERS", "synchronet:user.tab");
    Set("MIRABEX_CHECKS", "email,ip");
    EXPECT_EQ(RunChecks("Nexus"), std::nullopt);
    EXPECT_EQ(TempDir::Read("user.msg"),
              "Nexus - IP check skipped: the new user's record in the user base (synchronet) holds no IP address "
              "other than loopback\r\n")
        << ip;
  }
}

// Envy keeps an e-mail address (every user of the fixture has his own).
TEST_F(ExtraChecksRunTest, OnEnvyTheChecksOfFieldsItDoesNotKeepAreNamed) {
  // Both users have the same first and last name under different logins. That is a duplicate for
  // the standard check, so the extra name check must not add a Similar line for the pair.
  fixture::MakeEnvyBase("users.sqlite3", {{1, "roy", "Roy", "Batty", ""}, {2, "nexus", "Roy", "Batty", ""}});
  Set("MIRABEX_USERS", "envy:users.sqlite3");
  Set("MIRABEX_CHECKS", "all");
  EXPECT_EQ(RunChecks("nexus"), std::nullopt);
  EXPECT_EQ(TempDir::Read("user.msg"),
            "Nexus - Phone, address and IP checks skipped: the user base (envy) keeps no phone numbers, addresses or "
            "IP addresses\r\n"
            "Nexus - Duplicate REAL Name New User#1 & User#2\r\n");
}

TEST_F(ExtraChecksRunTest, WhatTheCallerIsToldOfAFinding) {
  TempDir::Write("user.lst", UserRecord("Pat N", "Pat Newcomer", "", "555-1234", 12) +
                                 UserRecord("Pat Newcomer", "Pat Newcomer", "", "555-1234", 57));
  // One expected text serves every case: the setting changes what the caller reads and never what
  // the sysop gets.
  const std::string sysop =
      "Pat Newcomer - Duplicate REAL Name New User#12 & User#57\r\n"
      "Pat Newcomer - Duplicate Phone Number New User#12 & User#57\r\n"
      "Pat Newcomer - Duplicate Address New User#12 & User#57\r\n";
  struct Case {
    const char* Value;
    std::string Screen;
    bool Told;
  };
  // With "numbers" the alias after User#12 is dropped. "NOTHING" is written in capitals to show
  // that the case of the value does not matter.
  const std::vector<Case> cases = {
      {"",
       "You are already on here as User#12 Pat N\r\nInforming John Sysop\r\n\r\n"
       "You used the same phone number as User#12 Pat N\r\nInforming John Sysop\r\n\r\n"
       "You used the same address as User#12 Pat N\r\nInforming John Sysop\r\n\r\n",
       true},
      {"numbers",
       "You are already on here as User#12\r\nInforming John Sysop\r\n\r\n"
       "You used the same phone number as User#12\r\nInforming John Sysop\r\n\r\n"
       "You used the same address as User#12\r\nInforming John Sysop\r\n\r\n",
       true},
      {"NOTHING", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    TempDir::Write("user.msg", "");
    Set("MIRABEX_CALLER_SEES", c.Value);
    EXPECT_EQ(RunChecks("Pat Newcomer"), std::nullopt);
    EXPECT_EQ(TempDir::Read("user.msg"), sysop);
    EXPECT_EQ(Screen(), c.Screen);
    // A finding kept from the caller is still a reported one, so under NOTHING this flag is true
    // while CallerToldFinding is false.
    EXPECT_TRUE(Check.FindingReported);
    EXPECT_EQ(Check.CallerToldFinding, c.Told);
  }
  // The list has to be read before the bad value is set below, as it shows that none of the values
  // in the loop was taken for a problem.
  EXPECT_TRUE(dos::TakeSettingProblems().empty());
  Set("MIRABEX_CALLER_SEES", "everything");
  TempDir::Write("user.msg", "");
  EXPECT_EQ(RunChecks("Pat Newcomer"), std::nullopt);
  // The first case holds the full texts with the aliases, so it serves as the expected screen here
  // too.
  EXPECT_EQ(Screen(), cases[0].Screen) << "a value that is none of the three shows the names";
  RegisterDoorSettings();
  EXPECT_EQ(dos::SettingValueProblem("MIRABEX_CALLER_SEES", "everything"),
            "not names, numbers or nothing; the caller is shown the names");
}

}  // namespace
