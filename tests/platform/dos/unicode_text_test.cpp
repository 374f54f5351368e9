#include "platform/dos/unicode_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using dos::TextCharset;

struct FoldCase {
  const char* A;
  const char* B;
  TextCharset Charset;
  bool Same;
};

TEST(FoldedName, EveryLetterCaseBlindAndNoOtherDifference) {
  const FoldCase cases[] = {
      {"Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m", "ZO\xC3\x8B \xC3\xA5NGSTR\xC3\x96M", TextCharset::Utf8, true},
      {"Zo\xC3\xAB", "Zoe", TextCharset::Utf8, false},
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "\xD0\xB8\xD0\x92\xD0\x90\xD0\x9D", TextCharset::Utf8, true},  // Иван
      {"\xCE\xA3\xCE\xAC\xCF\x82", "\xCF\x83\xCE\x86\xCE\xA3", TextCharset::Utf8, true},                  // Σάς
      {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xC5\x82\xC3\x93\x44\xC5\xB9", TextCharset::Utf8, true},          // Łódź
      // Two names of letters no code page holds are two names.
      {"\xE6\x9D\x8E\xE9\x9B\xB7", "\xE9\x9F\xA9\xE6\xA2\x85", TextCharset::Utf8, false},
      // Bytes that are no UTF-8 are equal only to the same bytes.
      {"Jo\xE9", "Jo\xE8", TextCharset::Utf8, false},
      {"Jo\xE9", "JO\xE9", TextCharset::Utf8, true},
      // Code page 437: its accented capitals too.
      {"J\x8E"
       "rg",
       "j\x84"
       "RG",
       TextCharset::Cp437, true},
      {"J\x84"
       "rg",
       "Jorg", TextCharset::Cp437, false},
      {"Jane  Doe", "Jane Doe", TextCharset::Cp437, false},
  };
  for (const FoldCase& c : cases)
    EXPECT_EQ(dos::FoldedName(c.A, c.Charset) == dos::FoldedName(c.B, c.Charset), c.Same) << c.A << " / " << c.B;
}

// Every capital of the tables comes back from its small letter, but for
// those whose small letter is another's: the dotted I's is "i", the sharp
// s's the small sharp s, and the final sigma is itself a small letter.
TEST(CapitalLetter, TheCapitalOfEachSmallLetterOfTheTables) {
  for (char32_t c = 0; c < 0x10000; ++c) {
    const char32_t small = dos::SmallLetter(c);
    if (small == c || c == 0x0130 || c == 0x1E9E || c == 0x03C2) continue;
    EXPECT_EQ(dos::CapitalLetter(small), c) << std::hex << static_cast<std::uint32_t>(c);
  }
  EXPECT_EQ(dos::CapitalLetter('i'), U'I');
  EXPECT_EQ(dos::CapitalLetter(0x00DF), char32_t{0x00DF});
  EXPECT_EQ(dos::CapitalLetter(0x03C2), char32_t{0x03A3});
  EXPECT_EQ(dos::CapitalLetter(0x00F7), char32_t{0x00F7});  // the division sign has no case
  EXPECT_EQ(dos::CapitalLetter(0x6C49), char32_t{0x6C49});
}

TEST(NameCaseUtf8, EveryLetterOfEachWordCasedAsTheCodePagesNameCaseDoesAToZ) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"ZO\xC3\x8B \xC3\x85NGSTR\xC3\x96M", "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m"},  // Zoë Ångström
      {"zo\xC3\xAB \xC3\xA5ngstr\xC3\xB6m", "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m"},
      {"\xC3\xA9MILE-\xC3\xA9"
       "DOUARD",
       "\xC3\x89mile-\xC3\x89"
       "douard"},  // Émile-Édouard
      {"\xC5\x82\xC3\x93"
       "D\xC5\xB9",
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA"},                                                                             // Łódź
      {"\xD0\xB8\xD0\x92\xD0\x90\xD0\x9D", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"},                  // Иван
      {"\xCE\x9D\xCE\x99\xCE\x9A\xCE\x9F\xCE\xA3", "\xCE\x9D\xCE\xB9\xCE\xBA\xCE\xBF\xCF\x82"},  // Νικος
      {"\xC3\xBFVES", "\xC5\xB8ves"},                                                            // Ÿves
      {"stra\xC3\x9F"
       "e",
       "Stra\xC3\x9F"
       "e"},
      {"mary-ann o'NEIL", "Mary-Ann O'neil"},
      {"\xE6\x9D\x8E \xE9\x9B\xB7", "\xE6\x9D\x8E \xE9\x9B\xB7"},  // 李 雷: no case
      {"JO\xE9 SMITH", "Jo\xE9 Smith"},                            // no UTF-8: the byte kept
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::NameCaseUtf8(c.input), c.expected) << c.input;
}

TEST(Cp437FromUtf8, EachCharacterAsItsByteAndAStandInForTheRest) {
  EXPECT_EQ(dos::Cp437FromUtf8("Chlo\xC3\xA9 \xE2\x96\xA0"), "Chlo\x82 \xFE");
  // U+263A would be the control byte 01h: a stand-in, as for what the code
  // page lacks and for bytes that are no UTF-8.
  EXPECT_EQ(dos::Cp437FromUtf8("\xE2\x98\xBA \xE6\x9D\x8E \xFF"), "? ? ?");
  EXPECT_EQ(dos::TextIn("\xFE J\x94rg\x07\r\n", TextCharset::Cp437, TextCharset::Utf8),
            "\xE2\x96\xA0 J\xC3\xB6rg\x07\r\n");
  EXPECT_EQ(dos::TextIn("J\x94rg", TextCharset::Cp437, TextCharset::Cp437), "J\x94rg");
}

TEST(CutAtCharacter, NeverInsideAUtf8Character) {
  const std::string name = "Zo\xC3\xAB";
  EXPECT_EQ(dos::CutAtCharacter(name, 3, TextCharset::Utf8), "Zo");
  EXPECT_EQ(dos::CutAtCharacter(name, 4, TextCharset::Utf8), name);
  EXPECT_EQ(dos::CutAtCharacter(name, 3, TextCharset::Cp437), "Zo\xC3");
}

}  // namespace
