// Letter case and hexadecimal digits of the DOS runtime.
#include <gtest/gtest.h>

#include "platform/dos/ascii.h"

namespace {

TEST(Ascii, OnlyTheAsciiLettersHaveACase) {
  struct Case {
    char c, upper, lower;
  };
  const Case cases[] = {
      {'a', 'A', 'a'}, {'z', 'Z', 'z'},          {'A', 'A', 'a'},          {'Z', 'Z', 'z'}, {'@', '@', '@'},
      {'[', '[', '['}, {'`', '`', '`'},          {'{', '{', '{'},           // the neighbours of the letters
      {'5', '5', '5'}, {'\x84', '\x84', '\x84'}, {'\x8E', '\x8E', '\x8E'},  // digits, the code page's letters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::UpCase(c.c), c.upper) << int(c.c);
    EXPECT_EQ(dos::LowCase(c.c), c.lower) << int(c.c);
  }
}

TEST(Ascii, SameIgnoringCaseFoldsOnlyTheLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"Envy", "envy", true},  {"REAL_NAME", "real_name", true},
      {"", "", true},          {"envy", "env", false},
      {"a@", "A`", false},     {"[x", "{X", false},  // the letters' neighbours stay apart
      {"\x84", "\x8E", false},                       // the code page's letters have no case
  };
  for (const Case& c : cases) EXPECT_EQ(dos::SameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(Ascii, HexadecimalDigitValues) {
  struct Case {
    char c;
    int value;
  };
  const Case cases[] = {
      {'0', 0},  {'9', 9},  {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},    {'/', -1},
      {':', -1}, {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {'\xC1', -1},
  };
  for (const Case& c : cases) EXPECT_EQ(dos::HexDigitValue(c.c), c.value) << c.c;
}

}  // namespace
