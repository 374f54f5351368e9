#include "platform/dos/unicode_text.h"

#include <gtest/gtest.h>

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
