/*
 * Builds user.tab lines and user.dat records with the fixtures, hands them to ParseUserTabLine and
 * ParseUserDatRecord, and checks the state and the texts that come back. One table of cases drives
 * both parsers through two parameterized suites, so a rule on widths, bytes or misc flags is
 * stated once for both layouts. The single tests after them cover what belongs to one layout, and
 * input that is cut, zeroed or out of place, which has to give NoUser.
 */
#include "app/user_base/synchronet_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/user_base/board_bases.h"

namespace {

using fixture::SynchronetUser;
using State = SynchronetRecordState;

struct FieldCase {
  const char* What;
  SynchronetUser Written;
  State Expected;
  // Not compared when Expected is NoUser; those cases leave them empty.
  std::string Alias, RealName, Address, Phone;  // as read
};

// In a user.dat record the 29 bytes run past the alias's 25; the fixture writes the real name at
// offset 25 afterwards and so covers the last four.
const std::string LongName = "Bartholomew Fitzgerald-Smythe";           // 29 bytes
const std::string LongAddress = "1234 Extraordinarily Long Boulevard";  // 35 bytes
const std::string Cp437Name = "Zo\x89 Fran\x87oise \xFE";               // ë, ç, ■ as CP437 bytes

// Has to stand below the strings it uses: globals of one source file are initialized in order of
// definition, and the substr calls run at that time.
const std::vector<FieldCase> FieldCases = {
    {"plain user",
     {"Roy", "Roy Batty", "1 Tyrell Plaza", "555-0101"},
     State::User,
     "Roy",
     "Roy Batty",
     "1 Tyrell Plaza",
     "555-0101"},
    {"empty real name, address and phone", {"Pris", "", "", ""}, State::User, "Pris", "", "", ""},
    {"over-long fields are cut to the widths",
     {LongName, LongName, LongAddress, "+1-555-0101-9999"},
     State::User,
     LongName.substr(0, 25),
     LongName.substr(0, 25),
     LongAddress.substr(0, 30),
     "+1-555-0101-"},
    {"code page 437 bytes are kept",
     {Cp437Name, Cp437Name,
      "Stra\xE1"
      "e 5",
      "\xB3"
      "555"},
     State::User,
     Cp437Name,
     Cp437Name,
     "Stra\xE1"
     "e 5",
     "\xB3"
     "555"},
    {"blanks inside and around a field are kept",
     {" Leon ", "Leon  Kowalski", " 2 Main ", "555 0102 "},
     State::User,
     " Leon ",
     "Leon  Kowalski",
     " 2 Main ",
     "555 0102 "},
    {"misc bit 0 is a deleted user",
     {"Zhora", "Zhora Salome", "", "", "1"},
     State::Deleted,
     "Zhora",
     "Zhora Salome",
     "",
     ""},
    {"other misc bits are a user",
     {"Rachael", "Rachael T", "", "", "8000fffe"},
     State::User,
     "Rachael",
     "Rachael T",
     "",
     ""},
    {"upper-case hexadecimal misc", {"Gaff", "Gaff", "", "", "A3"}, State::Deleted, "Gaff", "Gaff", "", ""},
    {"no alias is an empty slot", {"", "Someone", "", ""}, State::NoUser, "", "", "", ""},
    {"misc that is not hexadecimal", {"Deckard", "Rick Deckard", "", "", "1g"}, State::NoUser, "", "", "", ""},
    {"empty misc", {"Deckard", "Rick Deckard", "", "", ""}, State::NoUser, "", "", "", ""},
};

class UserTabFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(UserTabFields, AsRead) {
  const FieldCase& c = GetParam();
  BaseUser fields;
  const std::string line = fixture::UserTabLine(7, c.Written);
  // The 7 matches the number written into field 0; a line with another number is NoUser.
  ASSERT_EQ(ParseUserTabLine(line, 7, fields), c.Expected);
  if (c.Expected == State::NoUser) return;
  EXPECT_EQ(fields.Name, c.Alias);
  EXPECT_EQ(fields.RealName, c.RealName);
  EXPECT_EQ(fields.Address, c.Address);
  EXPECT_EQ(fields.Phone, c.Phone);
}

class UserDatFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(UserDatFields, AsRead) {
  const FieldCase& c = GetParam();
  BaseUser fields;
  const std::string record = fixture::UserDatRecord(c.Written);
  ASSERT_EQ(ParseUserDatRecord(record, fields), c.Expected);
  if (c.Expected == State::NoUser) return;
  EXPECT_EQ(fields.Name, c.Alias);
  EXPECT_EQ(fields.RealName, c.RealName);
  EXPECT_EQ(fields.Address, c.Address);
  EXPECT_EQ(fields.Phone, c.Phone);
}

// GoogleTest takes only letters, digits and underscores in a case's name, and no name twice in a
// suite. "misc bit 0 is a deleted user" becomes misc_bit_0_is_a_deleted_user, so two What texts
// must differ in more than punctuation.
std::string CaseName(const ::testing::TestParamInfo<FieldCase>& info) {
  std::string name;
  // The cast is needed because isalnum is undefined for a negative char.
  for (const char* p = info.param.What; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, UserTabFields, ::testing::ValuesIn(FieldCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Cases, UserDatFields, ::testing::ValuesIn(FieldCases), CaseName);

TEST(UserTabLine, TheIpAddressAndTheEMailAreFieldsFiveAndSeven) {
  BaseUser fields;
  // The e-mail is 15 + 70 = 85 bytes, and its capitals have to survive the reading.
  const std::string line = fixture::UserTabLine(
      2, {"Roy", "Roy Batty", "", "", "0", "2001:db8::7", "Roy@Example.com" + std::string(70, 'x')});
  ASSERT_EQ(ParseUserTabLine(line, 2, fields), State::User);
  EXPECT_EQ(fields.Ip, "2001:db8::7");
  EXPECT_EQ(fields.Email, ("Roy@Example.com" + std::string(70, 'x')).substr(0, SynchronetEmailWidth));
}

TEST(UserDatRecord, TheEMailIsAtOffset184AndThereIsNoIpAddress) {
  BaseUser fields;
  const std::string record = fixture::UserDatRecord({"Roy", "Roy Batty", "", "", "0", "10.0.0.1", "roy@example.com"});
  ASSERT_EQ(ParseUserDatRecord(record, fields), State::User);
  EXPECT_EQ(fields.Email, "roy@example.com");
  EXPECT_EQ(fields.Ip, "");
}

// Lines the board may be writing while the door reads: none is a user, and
// none is an error.
struct DamagedLine {
  const char* What;
  std::string Line;
};

std::vector<DamagedLine> DamagedLines() {
  const std::string good = fixture::UserTabLine(3, {"Roy", "Roy Batty", "1 Tyrell Plaza", "555-0101"});
  std::vector<DamagedLine> lines;
  // All fields lie within the first 400 bytes, so just padding and the LF are lost: the length
  // alone has to give it away.
  lines.push_back({"cut short by the end of the file", good.substr(0, 400)});
  // Ends within the real name, at "Roy Ba".
  lines.push_back({"cut inside the fields", good.substr(0, 12)});
  lines.push_back({"empty", ""});
  std::string no_lf = good;
  no_lf[999] = '\t';
  lines.push_back({"without its LF", no_lf});
  std::string zeros = good;
  // The number, alias, real name, handle and final LF stay intact.
  std::fill(zeros.begin() + 20, zeros.begin() + 999, '\0');
  lines.push_back({"zeros in place of fields", zeros});
  lines.push_back({"all zeros", std::string(1000, '\0')});
  std::string early_lf = good;
  // Byte 5 is the tab after the alias.
  early_lf[5] = '\n';
  lines.push_back({"an LF among the fields", early_lf});
  std::string few(999, '\t');
  few.replace(0, 12, "3\tRoy\tRoy B");
  std::fill(few.begin() + 12, few.end(), ' ');
  lines.push_back({"fewer than 17 fields", few + "\n"});
  lines.push_back({"another user's number", fixture::UserTabLine(4, {"Roy", "Roy Batty", "", ""})});
  // Still 1000 bytes, but it begins in the padding and has its LF at byte 499.
  lines.push_back({"two lines run together", good.substr(500) + good.substr(0, 500)});
  return lines;
}

TEST(UserTabLine, ALineBeingWrittenIsNoUser) {
  for (const DamagedLine& d : DamagedLines()) {
    BaseUser fields;
    EXPECT_EQ(ParseUserTabLine(d.Line, 3, fields), State::NoUser) << d.What;
  }
}

TEST(UserDatRecord, ARecordCutShortOrUnfilledIsNoUser) {
  const std::string good = fixture::UserDatRecord({"Roy", "Roy Batty", "1 Tyrell Plaza", "555-0101"});
  BaseUser fields;
  EXPECT_EQ(ParseUserDatRecord(good, fields), State::User);
  EXPECT_EQ(ParseUserDatRecord(good.substr(0, 833), fields), State::NoUser);
  EXPECT_EQ(ParseUserDatRecord(std::string(834, '\0'), fields), State::NoUser);
  std::string short_misc = good;
  // Offset 545 is the last of the eight misc digits that start at 538, so seven are left.
  short_misc[545] = '\x03';
  EXPECT_EQ(ParseUserDatRecord(short_misc, fields), State::NoUser);
}

TEST(UserDatRecord, AFieldFilledToItsWidthEndsThere) {
  BaseUser fields;
  // The alias fills bytes 0 to 24 and the real name follows at 25 with no ETX between, so only the
  // width can end it.
  const std::string alias(25, 'A');
  const std::string record = fixture::UserDatRecord({alias, "Real", "", ""});
  ASSERT_EQ(ParseUserDatRecord(record, fields), State::User);
  EXPECT_EQ(fields.Name, alias);
  EXPECT_EQ(fields.RealName, "Real");
}

}  // namespace
