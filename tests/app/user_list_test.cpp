/*
 * Writes a user.lst byte by byte from built records, runs the checks that read it, and compares
 * what they leave behind. The caller goes in through the shared Session, the new user through
 * NewUser, or NewUser is filled by FindNewUser itself; results come back in NewUser, the Check
 * flags, the screen and user.msg. Session and the list must be set before a check is called. Where
 * a check may end the run, EndOf wraps it and gives the exit code, or nullopt when the call simply
 * returned.
 */
#include "app/checks/duplicate_check.h"
#include "app/checks/illegal_characters.h"
#include "app/checks/new_user.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/app_fixture.h"
#include "tests/support/user_list_record.h"

namespace {

namespace fs = std::filesystem;

class UserListTest : public UserCheckTest {
 protected:
  // The tail goes in raw after the whole records, so a tail shorter than 585 bytes makes the file
  // end in a partial record.
  static void WriteList(const std::vector<std::string>& records, const std::string& tail = "") {
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    TempDir::Write("user.lst", bytes + tail);
  }

  // Sets the full name only. A test that depends on the separate first and last names has to set
  // those itself.
  void Caller(std::string_view user_name) { Session.UserName = user_name; }
  void NewUserIs(std::string_view real_name, std::string_view address, std::string_view phone, std::int16_t number) {
    NewUser.NewRealName = real_name;
    NewUser.NewAddress = address;
    NewUser.NewPhone = phone;
    NewUser.NewUserNumber = number;
  }
};

TEST(DecodeUserRecord, FieldsAtTheirOffsets) {
  // The number is negative so that a decode treating the two bytes as unsigned would show up, as
  // 65534 instead of -2.
  const std::string bytes = UserRecord("Pat N", "Pat Newcomer", "1 Main St", "555-1234", -2);
  const UserListRecord r = DecodeUserRecord(reinterpret_cast<const unsigned char*>(bytes.data()));
  EXPECT_EQ(r.Name.Str(), "Pat N");
  EXPECT_EQ(r.RealName.Str(), "Pat Newcomer");
  EXPECT_EQ(r.Address.Str(), "1 Main St");
  EXPECT_EQ(r.Phone.Str(), "555-1234");
  EXPECT_EQ(r.UserNumber, -2);
}

TEST(DecodeUserRecord, ALengthRunningPastTheRoomStopsAtTheRoom) {
  std::string bytes(UserRecordSize, 'z');
  bytes[user_record::Name.Offset] = static_cast<char>(255);
  // One more than the 36 characters the field has room for, the smallest length that must be cut;
  // the other three lengths lie far beyond their rooms.
  bytes[user_record::RealName.Offset] = static_cast<char>(37);
  bytes[user_record::Address.Offset] = static_cast<char>(200);
  bytes[user_record::Phone.Offset] = static_cast<char>(255);
  const UserListRecord r = DecodeUserRecord(reinterpret_cast<const unsigned char*>(bytes.data()));
  EXPECT_EQ(r.Name.size(), 36u);
  EXPECT_EQ(r.RealName.size(), 36u);
  EXPECT_EQ(r.Address.size(), 144u);
  EXPECT_EQ(r.Phone.size(), 244u);
  EXPECT_EQ(r.Phone.Str(), std::string(244, 'z'));
}

// --- FindNewUser -----------------------------------------------------------

TEST_F(UserListTest, FindsTheCallerWhatEverTheCapitals) {
  // The match is in the second record, so the search has to pass over one that differs, and it is
  // written in capitals while the caller is not.
  WriteList({UserRecord("Someone Else", "S E", "", "", 1), UserRecord("JANE DOE", "Jane Q Doe", "2 Elm", "555", 2)});
  Caller("Jane Doe");
  EXPECT_EQ(EndOf([] { FindNewUser(); }), std::nullopt);
  EXPECT_EQ(NewUser.NewRealName.Str(), "Jane Q Doe");
  EXPECT_EQ(NewUser.NewAddress.Str(), "2 Elm");
  EXPECT_EQ(NewUser.NewPhone.Str(), "555");
  EXPECT_EQ(NewUser.NewUserNumber, 2);
  EXPECT_EQ(Screen(), "");
}

TEST_F(UserListTest, TheFirstOfTwoEqualNamesIsTaken) {
  // Both records fit the caller, and only the numbers and real names tell them apart: 4 means the
  // search kept the first, 9 that a later one replaced it.
  WriteList({UserRecord("Jane Doe", "First", "", "", 4), UserRecord("Jane Doe", "Second", "", "", 9)});
  Caller("Jane Doe");
  FindNewUser();
  EXPECT_EQ(NewUser.NewUserNumber, 4);
  EXPECT_EQ(NewUser.NewRealName.Str(), "First");
}

TEST_F(UserListTest, ALastNameOfAFullStopSearchesTheFirstName) {
  // The first record is a decoy equal to the full name "Sysop ."; number 1 would mean the full
  // name was compared. Number 2 is reached only by searching for "Sysop" alone, whatever the
  // capitals.
  WriteList({UserRecord("Sysop .", "Wrong", "", "", 1), UserRecord("SYSOP", "Right", "", "", 2)});
  Session.UserName = "Sysop .";
  Session.UserFirstName = "Sysop";
  Session.UserLastName = ".";
  FindNewUser();
  EXPECT_EQ(NewUser.NewUserNumber, 2);
}

TEST_F(UserListTest, ACallerNotInTheListEndsTheRunAndFreesTheDoor) {
  // Two blanks do not match one.
  WriteList({UserRecord("Jane  Doe", "", "", "", 1)});
  TempDir::Write("MIRABEX.ON", "in use\r\n");
  Session.InUseFileName = "MIRABEX.ON";
  // Marks the semaphore as this run's own, so ending the run has to remove the file.
  Session.InUseHeld = true;
  Caller("Jane Doe");
  // Code 0 is not the same as nullopt: the run did end here, and the empty ErrorAddr below tells
  // this ending from a run-time error.
  EXPECT_EQ(EndOf([] { FindNewUser(); }), 0);
  EXPECT_FALSE(proc::ErrorAddr());
  EXPECT_EQ(Screen(), "Um.. you're not in the userfile\r\n");
  EXPECT_FALSE(fs::exists("MIRABEX.ON"));
}

TEST_F(UserListTest, APartialRecordIsReadError100) {
  // The whole record does not match the caller, so the search goes on and meets the 100 bytes left
  // over.
  WriteList({UserRecord("Other", "", "", "", 1)}, std::string(100, 'x'));
  Caller("Jane Doe");
  EXPECT_EQ(EndOf([] { FindNewUser(); }), 100);
  EXPECT_TRUE(proc::ErrorAddr());
}

TEST_F(UserListTest, AListThatCannotBeOpenedIsSkippedWithoutAWord) {
  Caller("Jane Doe");
  for (bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only list" : "missing list");
    // Starts each pass from clean flags; otherwise UserListUnreadable from the first pass would
    // satisfy the second. The reset also drops the directory and message file name, so both are
    // set again.
    Check = CheckRunState{};
    Check.UserListDir = ".\\";
    Check.MessageFileName = "user.msg";
    if (read_only) {
      // Were this list opened, the caller would be found as user 3 and record 4, with the same
      // real name, would be a duplicate. The zero number and missing finding below therefore show
      // it was not used.
      WriteList({UserRecord("Jane Doe", "Jane", "", "", 3), UserRecord("X", "Jane", "", "", 4)});
      chmod("user.lst", 0444);
    }
    EXPECT_EQ(EndOf([] {
                FindNewUser();
                CheckDuplicates();
              }),
              std::nullopt);
    EXPECT_EQ(NewUser.NewUserNumber, 0);
    EXPECT_FALSE(Check.FindingReported);
    EXPECT_TRUE(Check.UserListUnreadable);
    EXPECT_EQ(Screen(), "");
    EXPECT_EQ(TempDir::Read("user.msg"), "");
  }
}

// --- CheckDuplicates -------------------------------------------------------

TEST_F(UserListTest, OneRecordCanGiveThreeFindingsInOrder) {
  // Record 12 agrees in real name (apart from capitals), phone and address, and the findings come
  // in that order. Record 57 agrees too but carries the new user's number, so it gives none.
  WriteList({UserRecord("Pat N", "PAT NEWCOMER", "1 Main St", "555-1234", 12),
             UserRecord("Pat Newcomer", "Pat Newcomer", "1 Main St", "555-1234", 57)});
  // The message file takes its name from here, with each word capitalised: "pat newcomer" is
  // logged as "Pat Newcomer".
  Caller("pat newcomer");
  NewUserIs("Pat Newcomer", "1 Main St", "555-1234", 57);
  CheckDuplicates();
  EXPECT_TRUE(Check.FindingReported);
  EXPECT_EQ(TempDir::Read("user.msg"),
            "Pat Newcomer - Duplicate REAL Name New User#12 & User#57\r\n"
            "Pat Newcomer - Duplicate Phone Number New User#12 & User#57\r\n"
            "Pat Newcomer - Duplicate Address New User#12 & User#57\r\n");
  EXPECT_EQ(Screen(),
            "You are already on here as User#12 Pat N\r\n"
            "Informing John Sysop\r\n"
            "\r\n"
            "You used the same phone number as User#12 Pat N\r\n"
            "Informing John Sysop\r\n"
            "\r\n"
            "You used the same address as User#12 Pat N\r\n"
            "Informing John Sysop\r\n"
            "\r\n");
}

TEST_F(UserListTest, ColoursOfTheFindingsForAnAnsiCaller) {
  Session.AnsiMode = true;
  WriteList({UserRecord("Pat N", "Pat", "A", "P", 12)});
  Caller("Pat");
  NewUserIs("Pat", "A", "P", 57);
  CheckDuplicates();
  const std::string screen = Screen();
  // Light red, yellow, white, each followed by the light magenta line.
  const std::string red = "\x1B[0;1;31;40m", yellow = "\x1B[0;1;33;40m", white = "\x1B[0;1;37;40m",
                    magenta = "\x1B[0;1;35;40m";
  EXPECT_EQ(screen, red + "You are already on here as User#12 Pat N\r\n" + magenta + "Informing John Sysop\r\n\r\n" +
                        yellow + "You used the same phone number as User#12 Pat N\r\n" + magenta +
                        "Informing John Sysop\r\n\r\n" + white + "You used the same address as User#12 Pat N\r\n" +
                        magenta + "Informing John Sysop\r\n\r\n");
}

TEST_F(UserListTest, EmptyFieldsMatchEachOther) {
  // An empty phone is compared like any other value, so Ann and Bob match on it, while Cy's "555"
  // does not.
  WriteList({UserRecord("Ann", "Ann Real", "3 Oak", "", 1), UserRecord("Bob", "Bob Real", "4 Ash", "", 2),
             UserRecord("Cy", "Cy Real", "5 Fir", "555", 3)});
  Caller("Ann");
  NewUserIs("Ann Real", "3 Oak", "", 1);
  CheckDuplicates();
  EXPECT_EQ(TempDir::Read("user.msg"), "Ann - Duplicate Phone Number New User#2 & User#1\r\n");
}

TEST_F(UserListTest, TheOwnRecordAndItsNumberNeverGiveAFinding) {
  // The second record has another name but the number 1 as well, so it is the number that exempts
  // a record, not the name.
  WriteList({UserRecord("Ann", "Ann Real", "3 Oak", "555", 1), UserRecord("Ann Too", "Ann Real", "3 Oak", "555", 1),
             UserRecord("Bob", "Bob", "4 Ash", "666", 2)});
  Caller("Ann");
  NewUserIs("Ann Real", "3 Oak", "555", 1);
  Check.FindingReported = true;  // cleared by the check
  CheckDuplicates();
  EXPECT_FALSE(Check.FindingReported);
  EXPECT_EQ(TempDir::Read("user.msg"), "");
  EXPECT_EQ(Screen(), "");
}

TEST_F(UserListTest, ANegativeUserNumberIsWrittenWithItsSign) {
  // Only the real name agrees; address and phone differ, which keeps the log to one line.
  WriteList({UserRecord("Old", "Same", "x", "y", -3)});
  Caller("Ann");
  NewUserIs("Same", "a", "b", 7);
  CheckDuplicates();
  EXPECT_EQ(TempDir::Read("user.msg"), "Ann - Duplicate REAL Name New User#-3 & User#7\r\n");
}

TEST_F(UserListTest, AMessageFileThatHasVanishedIsRunTimeError2) {
  fs::remove("user.msg");
  // The duplicate is needed: the message file is only written for a finding, and the missing file
  // is an error then, not a reason to create it.
  WriteList({UserRecord("Old", "Same", "x", "y", 3)});
  Caller("Ann");
  NewUserIs("Same", "a", "b", 7);
  EXPECT_EQ(EndOf([] { CheckDuplicates(); }), 2);
  EXPECT_TRUE(proc::ErrorAddr());
}

TEST_F(UserListTest, APartialRecordInTheScanIsReadError100) {
  // One byte short of a whole record. The record before it is the new user's own, so nothing is
  // reported before the read fails.
  WriteList({UserRecord("Ann", "A", "B", "C", 1)}, std::string(584, '\0'));
  Caller("Ann");
  NewUserIs("A", "B", "C", 1);
  EXPECT_EQ(EndOf([] { CheckDuplicates(); }), 100);
}

// --- CheckNameCharacters ---------------------------------------------------

constexpr const char* Illegal =
    "You used illegal charactors in your User Name!\r\n"
    "Only the letters A through Z and numbers 0 to 9 are allowed\r\n"
    "\r\n";

TEST_F(UserListTest, EachIllegalCharacterIsReportedOnItsOwn) {
  // The count is per character, not per kind: the two full stops of "J.R. Smith" give 2. Blanks
  // are legal, an empty name has nothing to report, and bytes above 127 count one each.
  const struct {
    std::string name;
    int illegal;
  } cases[] = {
      {"Jo-Ann", 1}, {"J.R. Smith", 2},  {"Ren\x82", 1},   {"O'Neil-Smith", 2},
      {"", 0},       {"aZ 09 Zz  9", 0}, {"Tab\tName", 1}, {"\xFF\x80", 2},
  };
  // Stays the same for all cases: the log names the caller, while the name examined is the one in
  // the list record.
  Caller("Jo-Ann");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Record 2 is the new user's; the others would pass or fail otherwise.
    WriteList(
        {UserRecord("Legal", "", "", "", 1), UserRecord(c.name, "", "", "", 2), UserRecord("Il.legal", "", "", "", 3)});
    // Emptied for each case, because findings of earlier cases would otherwise still stand in the
    // log.
    TempDir::Write("user.msg", "");
    NewUser.NewUserNumber = 2;
    // Cleared by hand, since a case with an illegal character leaves it true and the next legal
    // name expects false.
    Check.FindingReported = false;
    Check.IllegalNameFound = true;  // cleared by the check
    CheckNameCharacters();
    std::string screen = NameTestHeading, log;
    for (int i = 0; i < c.illegal; ++i) {
      screen += Illegal;
      log += "Jo-Ann - Illegal Charactors in Username.\r\n";
    }
    EXPECT_EQ(Screen(), screen);
    EXPECT_EQ(TempDir::Read("user.msg"), log);
    EXPECT_EQ(Check.IllegalNameFound, c.illegal > 0);
    EXPECT_EQ(Check.FindingReported, c.illegal > 0);
  }
}

TEST_F(UserListTest, ANumberDesignatingNoRecordIsReadError100) {
  WriteList({UserRecord("Ann", "", "", "", 1), UserRecord("Bob", "", "", "", 2)});
  // With two records, 0 and -1 lie before the first, 3 just past the last and 500 far past it.
  for (std::int16_t number : {0, -1, 3, 500}) {
    SCOPED_TRACE(number);
    NewUser.NewUserNumber = number;
    EXPECT_EQ(EndOf([] { CheckNameCharacters(); }), 100);
    EXPECT_TRUE(proc::ErrorAddr());
    // The heading is out before the record is read, so it is shown even though the run then ends
    // in an error.
    EXPECT_EQ(Screen(), NameTestHeading);
  }
}

TEST_F(UserListTest, WithoutAListOnlyTheHeadingIsShown) {
  NewUser.NewUserNumber = 1;
  CheckNameCharacters();
  EXPECT_EQ(Screen(), NameTestHeading);
  EXPECT_FALSE(Check.IllegalNameFound);
  // Tells a check that could not be made from a name that was found legal; the other results look
  // the same.
  EXPECT_TRUE(Check.UserListUnreadable);
}

}  // namespace
