// The console driver: what bytes written to standard output do to the
// screen buffer and the cursor.
#include <gtest/gtest.h>

#include <string>

#include "platform/console/bios_console.h"
#include "platform/console/console.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/video/video.h"
#include "platform/wiring/wiring.h"
#include "screen_cells.h"
#include "tests/support/fresh_platform.h"

namespace {

class ConsoleDriver : public testing::Test {
 protected:
  void SetUp() override { FreshPlatform(); }
  // ASSERT_EQ leaves only this helper when it fails, so the calling test records the failure and
  // carries on.
  static void Put(const std::string& bytes) { ASSERT_EQ(console::Write(bytes), 0); }
};

// The attribute byte holds the foreground in bits 0-2, brightness in bit 3, the background in bits
// 4-6 and blinking in bit 7.
struct SgrCase {
  const char* sequence;
  std::uint8_t attribute;
};

// ANSI and the attribute byte order red and blue differently: 34 gives 1 and 31 gives 4. So
// 0;1;33;44 is 6 + 8 on 1, or 0x1E. Reverse is kept as a flag and applied to the final colours:
// 1;5;7;32;44 swaps 2 on 1 into 1 on 2, then adds bright and blink for 0xA9. An empty parameter
// counts as 0. The numbers after 38 and 48 belong to the extended colour and must not be taken for
// bold, blink or reverse.
TEST_F(ConsoleDriver, SgrSequencesGiveAttributes) {
  const SgrCase cases[] = {
      {"", 0x07},
      {"\x1b[0;1;37;40m", 0x0F},
      {"\x1b[0;0;37;40m", 0x07},
      {"\x1b[1;5;35;40m", 0x8D},
      {"\x1b[0;5;32;41m", 0xC2},
      {"\x1b[0;1;33;44m", 0x1E},
      {"\x1b[34m", 0x01},
      {"\x1b[36;45m", 0x53},
      {"\x1b[5m", 0x87},
      {"\x1b[7m", 0x70},
      {"\x1b[1;7m", 0x78},
      {"\x1b[31;7m", 0x40},
      {"\x1b[1;5;7;32;44m", 0xA9},
      {"\x1b[1;31m\x1b[m", 0x07},
      {"\x1b[1;31m\x1b[0m", 0x07},
      {"\x1b[1;31m\x1b[;32m", 0x02},
      {"\x1b[1m\x1b[33m\x1b[41m", 0x4E},
      {"\x1b[4;22;39;49m", 0x07},
      {"\x1b[38;5;1m", 0x07},
      {"\x1b[48;2;1;5;7m", 0x07},
  };
  for (const SgrCase& c : cases) {
    // Each case needs the default attribute 0x07 and the cursor at 1,1, or it would inherit the
    // colours of the case before.
    console::ResetConsoleForTest();
    Put(std::string(c.sequence) + "X");
    EXPECT_EQ(CellAttribute(1, 1), c.attribute) << testing::PrintToString(c.sequence);
    EXPECT_EQ(CellChar(1, 1), 'X');
    // Column 2 shows that the sequence itself took up no cell.
    EXPECT_EQ(console::WhereX(), 2);
  }
}

// Column comes first here, while the sequences give the row first: ESC[10;20H is column 20, row
// 10.
struct CursorCase {
  const char* bytes;
  int column, row;
};

// Moves are clamped to 80 by 25, and a count of 0 moves by 1. Line feed keeps the column, so
// "abc\n" ends at 4,2. Tab stops are at columns 9, 17 and so on; from column 79 the blanks run
// past column 80 and the cursor lands at 1,2. Restoring without an earlier save goes to 1,1.
TEST_F(ConsoleDriver, CursorMovesStopAtTheEdges) {
  const CursorCase cases[] = {
      {"\x1b[10;20H", 20, 10},
      {"\x1b[10;20f", 20, 10},
      {"\x1b[5;5H\x1b[H", 1, 1},
      {"\x1b[;5H", 5, 1},
      {"\x1b[7H", 1, 7},
      {"\x1b[0;0H", 1, 1},
      {"\x1b[99;99H", 80, 25},
      {"\x1b[5;5H\x1b[2A", 5, 3},
      {"\x1b[5;5H\x1b[A", 5, 4},
      {"\x1b[5;5H\x1b[9A", 5, 1},
      {"\x1b[5;5H\x1b[3B", 5, 8},
      {"\x1b[5;5H\x1b[30B", 5, 25},
      {"\x1b[5;5H\x1b[10C", 15, 5},
      {"\x1b[5;5H\x1b[100C", 80, 5},
      {"\x1b[5;5H\x1b[2D", 3, 5},
      {"\x1b[5;5H\x1b[0D", 4, 5},
      {"\x1b[5;5H\x1b[9D", 1, 5},
      {"\x1b[5;5H\x1b[s\x1b[20;30H\x1b[u", 5, 5},
      {"\x1b[u", 1, 1},
      {"abc\r", 1, 1},
      {"abc\n", 4, 2},
      {"abc\r\n", 1, 2},
      {"abc\b", 3, 1},
      {"\b", 1, 1},
      {"\tx", 10, 1},
      {"abcdefgh\t", 17, 1},
      {"abcdefghi\t", 17, 1},
      {"\x1b[1;79H\t", 1, 2},
      {"\x1b[3;3Habc\x0c", 1, 1},
      {"\x1b[2;2H\x1b[2J", 1, 1},
      {"\x1b[2;2H\x1b[K", 2, 2},
      {"\x1b[25;80HZ", 1, 25},
      {"\x1b[25;1H\n", 1, 25},
      {"\x1b[1;80HZ", 1, 2},
      {"\x07", 1, 1},
  };
  for (const CursorCase& c : cases) {
    console::ResetConsoleForTest();
    Put(c.bytes);
    EXPECT_EQ(console::WhereX(), c.column) << testing::PrintToString(c.bytes);
    EXPECT_EQ(console::WhereY(), c.row) << testing::PrintToString(c.bytes);
  }
}

// Bright white on blue is 7 + 8 on 1, or 0x1F. Columns 1 and 80 are checked so that a clear that
// stops short in a row is caught.
TEST_F(ConsoleDriver, ClearScreenUsesTheCurrentAttribute) {
  Put("text\x1b[10;10Hmore\x1b[1;37;44m\x1b[2J");
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowText(row), "");
    EXPECT_EQ(CellAttribute(1, row), 0x1F);
    EXPECT_EQ(CellAttribute(80, row), 0x1F);
  }
}

TEST_F(ConsoleDriver, FormFeedClearsTheScreen) {
  // The literal is split because a hex escape takes in every hex digit that follows, and "A" is
  // one.
  Put("text\r\nmore\x0c"
      "A");
  EXPECT_EQ(RowText(1), "A");
  EXPECT_EQ(RowText(2), "");
}

// Clearing starts with the cursor's own cell: column 2 keeps 0x07, while columns 3 to 80 become
// blanks in 0x47, red behind the default foreground.
TEST_F(ConsoleDriver, ClearToEndOfLineKeepsTheCursor) {
  Put("abcdef\r\nsecond\x1b[1;3H\x1b[41m\x1b[K");
  EXPECT_EQ(RowText(1), "ab");
  EXPECT_EQ(CellAttribute(2, 1), 0x07);
  EXPECT_EQ(CellAttribute(3, 1), 0x47);
  EXPECT_EQ(CellAttribute(80, 1), 0x47);
  EXPECT_EQ(RowText(2), "second");
  EXPECT_EQ(console::WhereX(), 3);
  EXPECT_EQ(console::WhereY(), 1);
}

TEST_F(ConsoleDriver, BackspaceMovesLeftWithoutErasing) {
  Put("ab\b");
  EXPECT_EQ(RowText(1), "ab");
  Put("X");
  EXPECT_EQ(RowText(1), "aX");
}

// The tab overwrites a to h with blanks, the star lands on column 9 over the i, and the j in
// column 10 stays.
TEST_F(ConsoleDriver, TabWritesBlanksToTheNextStop) {
  Put("abcdefghij\x1b[1;1H\t*");
  EXPECT_EQ(RowText(1), "        *j");
}

TEST_F(ConsoleDriver, TextWrapsAfterColumn80) {
  std::string line(78, '-');
  Put(line + "ABCDE");
  EXPECT_EQ(CellChar(79, 1), 'A');
  EXPECT_EQ(CellChar(80, 1), 'B');
  EXPECT_EQ(RowText(2), "CDE");
  EXPECT_EQ(console::WhereX(), 4);
  EXPECT_EQ(console::WhereY(), 2);
}

TEST_F(ConsoleDriver, LineFeedOnRow25ScrollsTheScreenUp) {
  for (int row = 1; row <= 25; ++row) {
    Put("line " + std::to_string(row));
    if (row < 25) Put("\r\n");
  }
  Put("\x1b[44m\r\nnew");
  EXPECT_EQ(RowText(1), "line 2");
  EXPECT_EQ(RowText(24), "line 25");
  EXPECT_EQ(RowText(25), "new");
  EXPECT_EQ(CellAttribute(80, 25), 0x17);  // the new row is blank in the current colour
  EXPECT_EQ(console::WhereY(), 25);
}

// The scroll comes with the character in column 80 and does not wait for the next one, so Z is
// already on row 24 and "top" is gone.
TEST_F(ConsoleDriver, WritingTheLastCellScrolls) {
  Put("top\x1b[25;80HZ");
  EXPECT_EQ(RowText(24).back(), 'Z');
  EXPECT_EQ(RowText(25), "");
  EXPECT_EQ(RowText(1), "");
}

TEST_F(ConsoleDriver, ControlCodesAreGlyphs) {
  Put("\x01\x02\x0e\x1a\x7f\xfe");
  EXPECT_EQ(RowText(1), "\x01\x02\x0e\x1a\x7f\xfe");
}

TEST_F(ConsoleDriver, BellLeavesTheScreenAlone) {
  Put("a\x07"
      "b");
  EXPECT_EQ(RowText(1), "ab");
}

// The Z after each sequence must be the only thing on the screen, in the default colour at column
// 1. The list covers strings ended by BEL or by ESC \, private markers, intermediate bytes, a
// second ESC that starts afresh, more than twenty parameters, and a number too large for 32 bits.
TEST_F(ConsoleDriver, UnknownSequencesAreSwallowed) {
  const char* cases[] = {
      "\x1b]0;window title\x07",
      "\x1b]2;title\x1b\\",
      "\x1b[?25l",
      "\x1b[?1049h",
      "\x1b[=7h",
      "\x1b[6n",
      "\x1b[5;10r",
      "\x1b[2 q",
      "\x1b[>c",
      "\x1b(B",
      "\x1b)0",
      "\x1b"
      "7",
      "\x1b"
      "c",
      "\x1b"
      "M",
      "\x1bPqdata\x1b\\",
      "\x1b_apc\x1b\\",
      "\x1b^pm\x07",
      "\x1b\x1b[Z",
      "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21X",
      "\x1b[99999999999999t",
  };
  for (const char* c : cases) {
    console::ResetConsoleForTest();
    Put(std::string(c) + "Z");
    EXPECT_EQ(RowText(1), "Z") << testing::PrintToString(c);
    EXPECT_EQ(CellAttribute(1, 1), 0x07) << testing::PrintToString(c);
    EXPECT_EQ(console::WhereX(), 2) << testing::PrintToString(c);
    EXPECT_EQ(console::WhereY(), 1) << testing::PrintToString(c);
  }
}

// One byte per write proves that the parser keeps its state between calls, both inside a parameter
// list and inside a string.
TEST_F(ConsoleDriver, SequencesMaySpanWrites) {
  for (char c : std::string("\x1b[1;33m\x1b[3;4HY\x1b]0;t\x07"
                            "Z"))
    Put(std::string(1, c));
  EXPECT_EQ(CellChar(4, 3), 'Y');
  EXPECT_EQ(CellAttribute(4, 3), 0x0E);
  EXPECT_EQ(CellChar(5, 3), 'Z');
}

// The carriage return drops the unfinished sequence and still moves to column 1, so Z replaces the
// a.
TEST_F(ConsoleDriver, AControlCodeEndsABrokenSequenceAndActs) {
  Put("ab\x1b[\rZ");
  EXPECT_EQ(RowText(1), "Zb");
}

// A string with no terminator must be given up within its 560 bytes. Otherwise the CR LF and all
// later output would vanish with it.
TEST_F(ConsoleDriver, AnUnterminatedStringStopsBeingSwallowed) {
  Put("\x1b]" + std::string(560, 'x') + "\r\nvisible");
  EXPECT_EQ(RowText(2), "visible");
}

// The wiring layer's write takes the break before drawing: it ends the process with 255 and the x
// does not reach the screen.
TEST_F(ConsoleDriver, WriteTakesAPendingBreak) {
  proc::RequestBreak();
  EXPECT_THROW(wiring::WriteConsole("x"), proc::ProcessEnd);
  EXPECT_EQ(proc::ExitCode(), 255);
  EXPECT_EQ(RowText(1), "");
}

}  // namespace
