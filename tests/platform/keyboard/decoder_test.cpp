// Terminal key sequences as BIOS keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard/decoder.h"
#include "platform/process/termination.h"
#include "platform/testing.h"

namespace {

// Keys written as text: a character as itself, an extended key as "0:XX"
// with its scan code in hex.
std::string Describe(const keyboard::Key& k) {
  if (k.ascii != 0) return std::string(1, static_cast<char>(k.ascii));
  char text[8];
  std::snprintf(text, sizeof text, "0:%02X", k.scan);
  return text;
}

std::string Keys(keyboard::Decoder& d) {
  std::string out;
  keyboard::Key k;
  while (d.Take(k)) out += (out.empty() ? "" : " ") + Describe(k);
  return out;
}

struct KeyCase {
  const char* bytes;
  const char* keys;
};

const KeyCase Cases[] = {
    // F1-F10 as xterm, VT220 and the Linux console send them
    {"\x1bOP", "0:3B"},
    {"\x1bOQ", "0:3C"},
    {"\x1bOR", "0:3D"},
    {"\x1bOS", "0:3E"},
    {"\x1b[11~", "0:3B"},
    {"\x1b[12~", "0:3C"},
    {"\x1b[13~", "0:3D"},
    {"\x1b[14~", "0:3E"},
    {"\x1b[15~", "0:3F"},
    {"\x1b[17~", "0:40"},
    {"\x1b[18~", "0:41"},
    {"\x1b[19~", "0:42"},
    {"\x1b[20~", "0:43"},
    {"\x1b[21~", "0:44"},
    {"\x1b[[A", "0:3B"},
    {"\x1b[[B", "0:3C"},
    {"\x1b[[C", "0:3D"},
    {"\x1b[[D", "0:3E"},
    {"\x1b[[E", "0:3F"},
    {"\x1b[23~", "0:85"},
    {"\x1b[24~", "0:86"},
    // arrows and the editing keys
    {"\x1b[A", "0:48"},
    {"\x1b[B", "0:50"},
    {"\x1b[C", "0:4D"},
    {"\x1b[D", "0:4B"},
    {"\x1bOA", "0:48"},
    {"\x1bOB", "0:50"},
    {"\x1bOC", "0:4D"},
    {"\x1bOD", "0:4B"},
    {"\x1b[H", "0:47"},
    {"\x1b[F", "0:4F"},
    {"\x1b[1~", "0:47"},
    {"\x1b[4~", "0:4F"},
    {"\x1bOH", "0:47"},
    {"\x1bOF", "0:4F"},
    {"\x1b[7~", "0:47"},
    {"\x1b[8~", "0:4F"},
    {"\x1b[2~", "0:52"},
    {"\x1b[3~", "0:53"},
    {"\x1b[5~", "0:49"},
    {"\x1b[6~", "0:51"},
    {"\x1b[Z", "0:0F"},
    // with modifiers: the key itself
    {"\x1b[1;5A", "0:48"},
    {"\x1b[1;2B", "0:50"},
    {"\x1b[1;3C", "0:4D"},
    {"\x1b[1;5P", "0:3B"},
    {"\x1b[1;2S", "0:3E"},
    {"\x1b[5;5~", "0:49"},
    {"\x1b[3;2~", "0:53"},
    {"\x1b[21;5~", "0:44"},
    {"\x1b[15;2~", "0:3F"},
    {"\x1bO5P", "0:3B"},
    {"\x1bO1;2Q", "0:3C"},
    // Alt with a letter
    {"\x1b"
     "d",
     "0:20"},
    {"\x1b"
     "D",
     "0:20"},
    {"\x1bq", "0:10"},
    {"\x1bp", "0:19"},
    {"\x1b"
     "a",
     "0:1E"},
    {"\x1bl", "0:26"},
    {"\x1bz", "0:2C"},
    {"\x1bm", "0:32"},
    {"\x1bx", "0:2D"},
    {"\x1bn", "0:31"},
    {"\x1bw", "0:11"},
    {"\x1bi", "0:17"},
    // plain keys
    {"a", "a"},
    {"Z1 ", "Z 1  "},
    {"\r", "\r"},
    {"\x1a", "\x1a"},
    {"\xe9", "\xe9"},
    {"\x7f", "\b"},
    {"\b", "\b"},
    {"", "0:03"} /* a NUL */,
    // unknown sequences are dropped; what follows is a key
    {"\x1b[99~x", "x"},
    {"\x1b[?1;2cx", "x"},
    {"\x1b[<0;3;4Mx", "x"},
    {"\x1b[Ix", "x"},
    {"\x1b[Ex", "x"},
    {"\x1bOMx", "x"},
    {"\x1b"
     "1x",
     "x"},
    {"\x1b[[Fx", "x"},
    {"\x1b[~x", "x"},
    {"\x1b[12345678901234567890~x", "x"},
    {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12\rx", "\r x"},
    // a sequence broken by a control code: the code is a key
    {"\x1b[1\r", "\r"},
    // a second ESC: the first stood alone
    {"\x1b\x1b[A", "\x1b 0:48"},
    // one key after another
    {"\x1b[Aa\x1bOPb\x1b"
     "d",
     "0:48 a 0:3B b 0:20"},
};

TEST(Decoder, TerminalSequencesBecomeBiosKeys) {
  for (const KeyCase& c : Cases) {
    keyboard::Decoder d;
    std::string bytes = c.bytes;
    if (bytes.empty()) bytes.assign(1, '\0');
    d.Feed(bytes);
    EXPECT_FALSE(d.Pending()) << testing::PrintToString(bytes);
    EXPECT_EQ(Keys(d), c.keys) << testing::PrintToString(bytes);
  }
}

TEST(Decoder, SequencesSplitAcrossFeedsDecodeTheSame) {
  for (const KeyCase& c : Cases) {
    keyboard::Decoder d;
    std::string bytes = c.bytes;
    if (bytes.empty()) bytes.assign(1, '\0');
    for (char b : bytes) d.Feed(std::string(1, b));
    EXPECT_EQ(Keys(d), c.keys) << testing::PrintToString(bytes);
  }
}

TEST(Decoder, ALoneEscIsAKeyAfterTheWait) {
  keyboard::Decoder d;
  d.Feed("\x1b");
  EXPECT_TRUE(d.Pending());
  EXPECT_EQ(Keys(d), "");
  d.TimeOut();
  EXPECT_FALSE(d.Pending());
  EXPECT_EQ(Keys(d), "\x1b");
  d.TimeOut();  // nothing under way: nothing happens
  EXPECT_EQ(Keys(d), "");
}

TEST(Decoder, AnIncompleteSequenceAtTheWait) {
  struct {
    const char* bytes;
    const char* keys;
  } cases[] = {{"\x1bO", "0:18"}, {"\x1b[", "0:1A"}, {"\x1b[1;5", ""}, {"\x1b[[", ""}};
  for (const auto& c : cases) {
    keyboard::Decoder d;
    d.Feed(c.bytes);
    EXPECT_TRUE(d.Pending());
    d.TimeOut();
    EXPECT_FALSE(d.Pending());
    EXPECT_EQ(Keys(d), c.keys) << testing::PrintToString(c.bytes);
    d.Feed("A");  // what comes after is a key of its own
    EXPECT_EQ(Keys(d), "A");
  }
}

TEST(Decoder, CtrlCIsTheBreakNotAKey) {
  const char* cases[] = {"\x03", "a\x03", "\x1b[1\x03", "\x1b\x03"};
  for (const char* bytes : cases) {
    proc::ResetForTest();
    keyboard::Decoder d;
    d.Feed(bytes);
    EXPECT_TRUE(proc::BreakPending()) << testing::PrintToString(bytes);
    EXPECT_FALSE(d.Pending());
    const std::string keys = Keys(d);
    EXPECT_EQ(keys.find('\x03'), std::string::npos);
  }
  proc::ResetForTest();
  keyboard::Decoder plain;
  plain.FeedPlain(
      "\x1bOP\x03"
      "b");
  EXPECT_TRUE(proc::BreakPending());
  EXPECT_EQ(Keys(plain), "\x1b O P b");
  proc::ResetForTest();
}

TEST(Decoder, AFullBufferLosesTheNewestKeys) {
  keyboard::Decoder d;
  d.Feed(std::string(100, 'k') + "x");
  const std::string keys = Keys(d);
  EXPECT_EQ(keys.size(), 63u * 2 - 1);  // 63 keys, blank separated
  EXPECT_EQ(keys.find('x'), std::string::npos);
}

}  // namespace
