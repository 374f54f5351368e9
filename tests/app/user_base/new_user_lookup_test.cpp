#include "app/user_base/new_user_lookup.h"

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

TEST(FindNewUserInBase, ByNameThenRealNameThenTheLoginsFirstWord) {
  TempDir dir;
  fixture::MakeEnigmaBase("user.sqlite3", EnigmaUsers);
  fixture::MakeEnvyBase("users.sqlite3", EnigmaUsers);
  TempDir::Write("user.tab", fixture::UserTab({{"Sysop", "Eldon Tyrell", "", ""},
                                               {"Roy", "Roy Batty", "", ""},
                                               {"Pris", "Pris Stratton", "", ""},
                                               {"Replicant", "Roy Batty", "", ""}}));
  const LookupCase cases[] = {
      // The name the user logs on with, in any case: the first such user.
      {UserBaseFormat::Enigma, "ROY BATTY", true, 4},
      {UserBaseFormat::Enigma, "PRIS", true, 3},
      {UserBaseFormat::Synchronet, "REPLICANT", true, 4},
      {UserBaseFormat::Synchronet, "roy", true, 2},
      // The real name (a board set to real names): the last such user.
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
}

}  // namespace
