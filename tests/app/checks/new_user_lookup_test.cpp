#include "app/checks/new_user_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/user_base/board_bases.h"
#include "tests/support/temp_dir.h"

namespace {

using fixture::BoardUser;

// The ENiGMA base of a board where Roy Batty has just registered as "Roy
// Batty", after an older "roy" whose real name is also Roy Batty.
const std::vector<BoardUser> EnigmaUsers = {
    {1, "sysop", "Eldon", "Tyrell", ""},
    {2, "roy", "Roy", "Batty", ""},
    {3, "Pris", "Pris", "Stratton", ""},
    {4, "Roy Batty", "Roy", "Batty", ""},
};

struct LookupCase {
  UserBaseFormat Format;
  const char* Key;  // as the drop file gives it
  bool Found;
  std::int32_t Number;
};

std::int32_t Lookup(UserBaseFormat format, const std::string& path, const std::string& key, bool& ok) {
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase({format, path}, reason);
  EXPECT_NE(base, nullptr) << reason;
  FoundUser found;
  ok = base && FindNewUserInBase(*base, format, key, found);
  return ok ? found.UserNumber : 0;
}

// The lookup by name and number, with what was made of the number; false
// when the base cannot be opened or gives no user.
bool LookupByNumber(UserBaseFormat format, const std::string& path, const std::string& key, std::int32_t number,
                    FoundUser& found, NumberCheck& check) {
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase({format, path}, reason);
  EXPECT_NE(base, nullptr) << reason;
  return base && FindNewUserInBase(*base, format, key, number, found, check);
}

TEST(FindNewUserInBase, ByNameThenRealNameThenTheLoginsFirstWord) {
  TempDir dir;
  fixture::MakeEnigmaBase("user.sqlite3", EnigmaUsers);
  fixture::MakeEnvyBase("users.sqlite3", EnigmaUsers);
  TempDir::Write("user.tab", fixture::UserTab({{"Sysop", "Eldon Tyrell", "", ""},
                                               {"Roy", "Roy Batty", "", ""},
                                               {"Pris", "Pris Stratton", "", ""},
                                               {"Replicant", "Roy Batty", "", ""}}));
  const LookupCase cases[] = {
      // The name the user logs on with, in any case.
      {UserBaseFormat::Enigma, "ROY BATTY", true, 4},
      {UserBaseFormat::Enigma, "PRIS", true, 3},
      {UserBaseFormat::Synchronet, "REPLICANT", true, 4},
      {UserBaseFormat::Synchronet, "roy", true, 2},
      // The real name (a board set to real names): the newest such user.
      {UserBaseFormat::Synchronet, "ROY BATTY", true, 4},
      {UserBaseFormat::Envy, "PRIS STRATTON", true, 3},
      {UserBaseFormat::Envy, "ELDON TYRELL", true, 1},
      // ENiGMA's DORINFO1.DEF: the login's first word twice.
      {UserBaseFormat::Enigma, "PRIS PRIS", true, 3},
      {UserBaseFormat::Enigma, "SYSOP SYSOP", true, 1},
      {UserBaseFormat::Enigma, "ELDON ELDON", false, 0},
      // Only on ENiGMA.
      {UserBaseFormat::Envy, "PRIS PRIS", false, 0},
      {UserBaseFormat::Synchronet, "PRIS PRIS", false, 0},
      {UserBaseFormat::Enigma, "Rick Deckard", false, 0},
  };
  for (const LookupCase& c : cases) {
    const char* path = c.Format == UserBaseFormat::Enigma ? "user.sqlite3"
                       : c.Format == UserBaseFormat::Envy ? "users.sqlite3"
                                                          : "user.tab";
    bool ok = false;
    const std::int32_t number = Lookup(c.Format, path, c.Key, ok);
    EXPECT_EQ(ok, c.Found) << FormatName(c.Format) << " " << c.Key;
    EXPECT_EQ(number, c.Number) << FormatName(c.Format) << " " << c.Key;
  }
}

// ENiGMA as seen: user 2's login "Roy Batty" is the real name of the newer
// users 6 ("Nexus Six") and 10 ("Nexus.6"), who signed up again.
const std::vector<BoardUser> RepeatSignUps = {
    {1, "sysop", "Eldon", "Tyrell", ""},  {2, "Roy Batty", "Roy", "Batty", ""},  {3, "Pris", "Pris", "Stratton", ""},
    {6, "Nexus Six", "Roy", "Batty", ""}, {7, "Deckard", "Rick", "Deckard", ""}, {10, "Nexus.6", "Roy", "Batty", ""},
};

struct NumberCase {
  const char* Key;
  std::int32_t Number;  // given; 0 for none
  std::int32_t Found;   // the new user's number; 0 for none found
  NumberVerdict Verdict;
  const char* OtherName;  // the numbered user's login, when not the caller
};

TEST(FindNewUserInBase, ByNumberWhenItsUserIsTheCallerElseTheNewestOfTheName) {
  TempDir dir;
  fixture::MakeEnigmaBase("user.sqlite3", RepeatSignUps);
  fixture::MakeEnvyBase("users.sqlite3", RepeatSignUps);
  const NumberCase cases[] = {
      // DOOR.SYS: the real name, and the number of the user who signed up.
      {"ROY BATTY", 6, 6, NumberVerdict::Trusted, ""},
      {"ROY BATTY", 10, 10, NumberVerdict::Trusted, ""},
      {"roy batty", 2, 2, NumberVerdict::Trusted, ""},
      // The login on a board that gives the alias.
      {"NEXUS SIX", 6, 6, NumberVerdict::Trusted, ""},
      // No number: the newest user of that login or real name, never the
      // older account whose login is the caller's real name.
      {"ROY BATTY", 0, 10, NumberVerdict::NoNumber, ""},
      {"Nexus Six", 0, 6, NumberVerdict::NoNumber, ""},
      // A number that is not the caller's, or no user's: the name decides.
      {"ROY BATTY", 7, 10, NumberVerdict::NotTheCaller, "Deckard"},
      {"ROY BATTY", 5, 10, NumberVerdict::Missing, ""},
      {"ROY BATTY", 99, 10, NumberVerdict::Missing, ""},
      {"Rick Deckard", 99, 7, NumberVerdict::Missing, ""},
      {"Gaff", 3, 0, NumberVerdict::NotTheCaller, "Pris"},
  };
  for (UserBaseFormat format : {UserBaseFormat::Enigma, UserBaseFormat::Envy}) {
    for (const NumberCase& c : cases) {
      FoundUser found;
      NumberCheck check;
      const bool ok = LookupByNumber(format, format == UserBaseFormat::Enigma ? "user.sqlite3" : "users.sqlite3", c.Key,
                                     c.Number, found, check);
      const std::string what = std::string(FormatName(format)) + " " + c.Key + " #" + std::to_string(c.Number);
      EXPECT_EQ(ok, c.Found != 0) << what;
      EXPECT_EQ(ok ? found.UserNumber : 0, c.Found) << what;
      EXPECT_EQ(check.Verdict, c.Verdict) << what;
      EXPECT_EQ(check.Name, c.OtherName) << what;
    }
  }
}

TEST(FindNewUserInBase, EnigmasDorinfoNameFitsItsNumberedUser) {
  TempDir dir;
  fixture::MakeEnigmaBase("user.sqlite3", RepeatSignUps);
  FoundUser found;
  NumberCheck check;
  // Login "Nexus Six" arrives as "NEXUS NEXUS"; without the number, the
  // newest login starting "Nexus" (10) would be taken.
  ASSERT_TRUE(LookupByNumber(UserBaseFormat::Enigma, "user.sqlite3", "NEXUS NEXUS", 6, found, check));
  EXPECT_EQ(found.UserNumber, 6);
  EXPECT_EQ(check.Verdict, NumberVerdict::Trusted);
}

// ENiGMA's sanitiser has been over the DORINFO1.DEF word: login "Gaff?"
// arrives as "GAFF GAFF", "J.F. Sebastian" as "J.F J.F" or "J.F. J.F.".
TEST(FindNewUserInBase, EnigmasDorinfoWordThroughTheSanitiser) {
  TempDir dir;
  fixture::MakeEnigmaBase("user.sqlite3", {{1, "sysop", "Eldon", "Tyrell", ""},
                                           {4, "Gaff?", "", "Gaff", ""},
                                           {8, "J.F. Sebastian", "J.F.", "Sebastian", ""}});
  for (const auto& [key, number] : {std::pair{"GAFF GAFF", 4}, std::pair{"J.F J.F", 8}, std::pair{"J.F. J.F.", 8}}) {
    FoundUser found;
    NumberCheck check;
    ASSERT_TRUE(LookupByNumber(UserBaseFormat::Enigma, "user.sqlite3", key, number, found, check)) << key;
    EXPECT_EQ(found.UserNumber, number) << key;
    EXPECT_EQ(check.Verdict, NumberVerdict::Trusted) << key;
  }
}

// The drop file's login (DOOR.SYS line 36, DOOR32.SYS line 7) names the
// numbered user whatever real name the drop file carries; another user's
// login does not.
TEST(FindNewUserInBase, TheDropFilesLoginNamesTheNumberedUser) {
  TempDir dir;
  fixture::MakeEnvyBase("users.sqlite3", RepeatSignUps);
  const struct {
    const char* Login;
    std::int32_t Number;
    std::int32_t Found;
    NumberVerdict Verdict;
  } cases[] = {
      {"NEXUS SIX", 6, 6, NumberVerdict::Trusted},
      {"deckard", 7, 7, NumberVerdict::Trusted},
      {"Deckard", 6, 7, NumberVerdict::NotTheCaller},
      {"", 6, 0, NumberVerdict::NotTheCaller},
  };
  for (const auto& c : cases) {
    std::string reason;
    std::unique_ptr<UserBase> base = OpenUserBase({UserBaseFormat::Envy, "users.sqlite3"}, reason);
    ASSERT_NE(base, nullptr) << reason;
    CallerNames caller = CallerNames::OfKey("Somebody Else", UserBaseFormat::Envy);
    caller.Login = c.Login;
    FoundUser found;
    NumberCheck check;
    const bool ok = FindNewUserInBase(*base, UserBaseFormat::Envy, caller, c.Number, found, check);
    EXPECT_EQ(ok ? found.UserNumber : 0, c.Found) << c.Login;
    EXPECT_EQ(check.Verdict, c.Verdict) << c.Login;
  }
}

TEST(FindNewUserInBase, AUserListIsSearchedByNameOnly) {
  TempDir dir;
  auto record = [](const std::string& name, const std::string& real, std::int16_t number) {
    std::string r(585, '\0');
    r[0] = static_cast<char>(name.size());
    r.replace(1, name.size(), name);
    r[37] = static_cast<char>(real.size());
    r.replace(38, real.size(), real);
    r[464] = static_cast<char>(number);
    return r;
  };
  TempDir::Write("user.lst",
                 record("Roy", "Roy Batty", 1) + record("JANE DOE", "Jane Doe", 2) + record("Jane Doe", "Jane Doe", 3));
  bool ok = false;
  EXPECT_EQ(Lookup(UserBaseFormat::UserLst, "user.lst", "Jane Doe", ok), 2);
  EXPECT_TRUE(ok);
  Lookup(UserBaseFormat::UserLst, "user.lst", "Roy Batty", ok);
  EXPECT_FALSE(ok);
  // A number changes nothing: the first record of the name.
  FoundUser found;
  NumberCheck check;
  ASSERT_TRUE(LookupByNumber(UserBaseFormat::UserLst, "user.lst", "Jane Doe", 3, found, check));
  EXPECT_EQ(found.UserNumber, 2);
  EXPECT_EQ(check.Verdict, NumberVerdict::NoNumber);
}

}  // namespace
