/*
 * Checks the helpers for names, blanks, numbers, bounded texts and the clock against exact
 * results, edge cases included.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "kit/common/clock_text.h"
#include "kit/common/fixed_text.h"
#include "kit/common/text.h"
#include "platform/dos/ascii.h"
#include "tests/support/fake_clock.h"

namespace {

struct TextCase {
  const char* input;
  const char* expected;
};

TEST(NameCase, CapitalisesWordsAfterBlanksAndHyphens) {
  // Bytes above 7Fh are neither changed nor taken as word breaks: after 8Eh "BC" becomes "bc", and
  // the s that follows 84h stays small.
  const TextCase cases[] = {
      {"JOHN SMITH", "John Smith"},
      {"mary-ann o'neil", "Mary-Ann O'neil"},
      {"McDONALD", "Mcdonald"},
      {"  x", "  X"},
      {"", ""},
      {"a-b c", "A-B C"},
      {"\x8E"
       "BC",
       "\x8E"
       "bc"},
      {"john\x84smith", "John\x84smith"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(NameCase(c.input).View(), c.expected) << c.input;
}

TEST(UpperText, ChangesOnlyAToZ) {
  EXPECT_EQ(UpperText("on \x84z").View(), "ON \x84Z");
  EXPECT_EQ(dos::LowCase('Q'), 'q');
  EXPECT_EQ(dos::LowCase('\x8E'), '\x8E');
}

TEST(Trim, RemovesSpacesOnly) {
  EXPECT_EQ(TrimLeading("   ").View(), "");
  EXPECT_EQ(TrimTrailing("ab  ").View(), "ab");
  EXPECT_EQ(TrimLeading("  a b ").View(), "a b ");
  EXPECT_EQ(TrimTrailing("\tab\t").View(), "\tab\t");
}

TEST(Numbers, TextAndValue) {
  EXPECT_EQ(NumberText(0).View(), "0");
  EXPECT_EQ(NumberText(-1).View(), "-1");
  EXPECT_EQ(NumberText(2147483647).View(), "2147483647");
  EXPECT_EQ(NumberText(-2147483647 - 1).View(), "-2147483648");
  // Values wrap to 16 bits: 65537 - 65536 = 1 and 40000 - 65536 = -25536. Leading blanks are
  // skipped, but a trailing blank or letter makes the whole result 0.
  const struct {
    const char* text;
    std::int16_t value;
  } values[] = {{"120", 120}, {"  -5", -5}, {"+7", 7},    {"30 ", 0},       {"", 0},
                {"-", 0},     {"1a", 0},    {"65537", 1}, {"40000", -25536}};
  for (const auto& v : values) EXPECT_EQ(NumberValue(v.text), v.value) << v.text;
}

TEST(Texts, LongerValuesKeepTheirFirstCharacters) {
  // Of the 40 characters the first 35 stay; the excess is dropped without an error.
  Text35 name = std::string(40, 'x') + "";
  EXPECT_EQ(name.size(), 35u);
  Text8 flags = "XXXXXXXXXX";
  EXPECT_EQ(flags.View(), "XXXXXXXX");
}

TEST(ClockTexts, PadWithZerosAndCutTheYear) {
  FakeClock clock(2000, 2, 6, 9, 5, 30);
  clock.Install();
  EXPECT_EQ(TimeText().View(), "09:05:30");
  // The order is month, day, year, and the year keeps its last two digits, so 2000 shows as 00.
  EXPECT_EQ(DateText().View(), "02-06-00");
  clock.Set(1992, 3, 14, 14, 2, 11);
  EXPECT_EQ(DateText().View(), "03-14-92");
  EXPECT_EQ(TimeText().View(), "14:02:11");
}

}  // namespace
