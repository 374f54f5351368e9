/*
 * Writes text and copies cells straight into the emulated screen buffer, then reads single cells
 * back to see where characters and colours landed. A cell is two bytes, the character and then its
 * attribute, and cells follow each other row after row, so a long text runs on into the next row.
 * The tests also pin down the limits at both ends of the buffer, and that the snow-checked path
 * leaves the same screen as the plain one.
 */
#include "kit/screen/direct_video.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/testing.h"
#include "screen_fixture.h"

namespace {

struct AttributeCase {
  std::uint8_t foreground, background, attribute;
};

TEST(MakeAttribute, PutsBackgroundInHighNibble) {
  // The attribute is background * 16 + foreground: 14 on 9 gives 90h + 0Eh = 9Eh.
  const AttributeCase cases[] = {
      {15, 0, 0x0F}, {12, 0, 0x0C}, {0, 7, 0x70},
      {14, 9, 0x9E}, {16, 0, 0x10},  // no range check: the foreground spills over
  };
  for (const AttributeCase& c : cases) {
    EXPECT_EQ(MakeAttribute(c.foreground, c.background), c.attribute) << int(c.foreground) << "," << int(c.background);
  }
}

TEST_F(ScreenTest, CellAddressFollowsTheRowsOfTheBuffer) {
  EXPECT_EQ(CellAddress(1, 1), video::ScreenBuffer());
  // The last cell lies (24 * 80 + 79) * 2 = 3998 bytes into the buffer, counting rows and columns
  // from 1.
  EXPECT_EQ(CellAddress(80, 25), video::ScreenBuffer() + 3998);
  EXPECT_EQ(CellAddress(1, 2), CellAddress(80, 1) + 2);
  Session.VideoOffset = 160;
  EXPECT_EQ(CellAddress(1, 1), video::ScreenBuffer() + 160);
}

TEST_F(ScreenTest, WriteCellsRunsOnIntoTheNextRow) {
  WriteCells(79, 1, 0x1E, "ABCD");
  EXPECT_EQ(CharAt(79, 1), 'A');
  EXPECT_EQ(CharAt(80, 1), 'B');
  EXPECT_EQ(CharAt(1, 2), 'C');
  EXPECT_EQ(CharAt(2, 2), 'D');
  EXPECT_EQ(CharAt(1, 1), ' ');
  for (int column : {79, 80}) EXPECT_EQ(AttrAt(column, 1), 0x1E);
  for (int column : {1, 2}) EXPECT_EQ(AttrAt(column, 2), 0x1E);
  EXPECT_TRUE(video::TakeChanged());
}

TEST_F(ScreenTest, WriteCharsKeepsTheColoursThatWereThere) {
  FillPattern();
  WriteChars(80, 3, "xyz");
  EXPECT_EQ(CharAt(80, 3), 'x');
  EXPECT_EQ(CharAt(1, 4), 'y');
  EXPECT_EQ(CharAt(2, 4), 'z');
  // The pattern gives each of these cells its row number as attribute, so 3 and 4 show that the
  // colours outlived the write across the row end.
  EXPECT_EQ(AttrAt(80, 3), 3);
  EXPECT_EQ(AttrAt(1, 4), 4);
  EXPECT_EQ(AttrAt(2, 4), 4);
  EXPECT_EQ(CharAt(3, 4), 0x20 + 3);
}

TEST_F(ScreenTest, EmptyTextsAndCountsTouchNothing) {
  for (bool snow : {false, true}) {
    Session.SnowCheck = snow;
    FillPattern();
    const auto before = Snapshot();
    // Filling the pattern may itself mark the screen as changed, so the mark is taken here and the
    // later check sees just the empty calls.
    video::TakeChanged();
    std::array<std::uint8_t, 4> memory{1, 2, 3, 4};
    WriteCells(1, 1, 0x70, "");
    WriteChars(1, 1, "");
    CopyToVideo(memory.data(), CellAddress(1, 1), 0);
    CopyFromVideo(CellAddress(1, 1), memory.data(), 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(video::TakeChanged());
    EXPECT_EQ(memory, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  }
}

TEST_F(ScreenTest, WritesStopAtTheEndOfTheBuffer) {
  FillPattern();
  WriteCells(79, 25, 0x4F, "ABCDEFGH");
  EXPECT_EQ(CharAt(79, 25), 'A');
  EXPECT_EQ(CharAt(80, 25), 'B');
  EXPECT_EQ(AttrAt(80, 25), 0x4F);
  WriteChars(80, 25, "QRS");
  EXPECT_EQ(CharAt(80, 25), 'Q');
  // Column 0 lies before the buffer: refused.
  const auto before = Snapshot();
  WriteCells(0, 1, 0x4F, "ABC");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ScreenTest, CopiesMoveWholeCellsBothWays) {
  WriteCells(5, 10, 0x2A, "hello");
  std::array<std::uint8_t, 10> memory{};
  CopyFromVideo(CellAddress(5, 10), memory.data(), 5);
  EXPECT_EQ(memory, (std::array<std::uint8_t, 10>{'h', 0x2A, 'e', 0x2A, 'l', 0x2A, 'l', 0x2A, 'o', 0x2A}));

  video::TakeChanged();
  CopyToVideo(memory.data(), CellAddress(80, 1), 3);
  EXPECT_TRUE(video::TakeChanged());
  EXPECT_EQ(CharAt(80, 1), 'h');
  EXPECT_EQ(CharAt(1, 2), 'e');
  EXPECT_EQ(CharAt(2, 2), 'l');
  EXPECT_EQ(AttrAt(2, 2), 0x2A);

  // A copy that would run past cell (80, 25) stops there.
  std::array<std::uint8_t, 8> tail{};
  // The filler shows how far the copy went: four cells were asked for, but one is left in the
  // buffer, so two bytes change and tail[2] keeps EEh.
  tail.fill(0xEE);
  CopyFromVideo(CellAddress(80, 25), tail.data(), 4);
  EXPECT_EQ(tail[0], ' ');
  EXPECT_EQ(tail[2], 0xEE);
  CopyToVideo(memory.data(), CellAddress(79, 25), 5);
  EXPECT_EQ(CharAt(79, 25), 'h');
  EXPECT_EQ(CharAt(80, 25), 'e');
}

// The retrace-timed path gives the same screen as the plain one.
TEST_F(ScreenTest, RetraceTimedAccessFinishesWithTheSameResult) {
  for (const char* adapter : {"CGA", "VGA"}) {
    std::vector<std::uint8_t> results[2];
    for (bool snow : {false, true}) {
      video::ResetVideoForTest(adapter);
      Session.SnowCheck = snow;
      FillPattern();
      WriteCells(70, 4, 0x1F, "a line that runs on into the next one");
      WriteChars(1, 6, "characters only");
      std::array<std::uint8_t, 160> row{};
      CopyFromVideo(CellAddress(1, 4), row.data(), 80);
      CopyToVideo(row.data(), CellAddress(1, 20), 80);
      // The flag is the index: 0 holds the plain run and 1 the snow-checked one, both begun from
      // the same reset and pattern.
      results[snow] = Snapshot();
    }
    EXPECT_EQ(results[0], results[1]) << adapter;
    Session.SnowCheck = false;
    EXPECT_EQ(CharAt(1, 20), 0x20 + 1);
    EXPECT_EQ(CharAt(70, 20), 'a');
    EXPECT_EQ(AttrAt(70, 20), 0x1F);
  }
}

}  // namespace
