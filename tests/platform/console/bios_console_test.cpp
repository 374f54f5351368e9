// The BIOS console services on the same screen and cursor as the driver.
#include <gtest/gtest.h>

#include "platform/console/bios_console.h"
#include "platform/console/console.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/video/video.h"
#include "screen_cells.h"
#include "tests/support/fresh_platform.h"

namespace {

class BiosConsole : public testing::Test {
 protected:
  void SetUp() override { FreshPlatform(); }
};

// GotoXY takes column then row, the reverse of the cursor sequence, and both act on one shared
// position.
TEST_F(BiosConsole, CursorIsSharedWithTheDriver) {
  console::Write("\x1b[5;10H");
  EXPECT_EQ(console::WhereX(), 10);
  EXPECT_EQ(console::WhereY(), 5);
  console::GotoXY(3, 4);
  console::Write("Q");
  EXPECT_EQ(CellChar(3, 4), 'Q');
  EXPECT_EQ(console::WhereX(), 4);
  EXPECT_EQ(console::WhereY(), 4);
}

// Unlike the driver's cursor sequence, which clamps 99;99 to 80,25, this call leaves the cursor
// where it was. Coordinates are 1-based.
TEST_F(BiosConsole, GotoOutsideTheScreenIsIgnored) {
  console::GotoXY(7, 8);
  // The first four pairs each break one bound by one, so every edge is tested on its own.
  const int outside[][2] = {{0, 1}, {1, 0}, {81, 1}, {1, 26}, {-1, -1}};
  for (const auto& p : outside) {
    console::GotoXY(p[0], p[1]);
    EXPECT_EQ(console::WhereX(), 7);
    EXPECT_EQ(console::WhereY(), 8);
  }
  console::GotoXY(80, 25);
  EXPECT_EQ(console::WhereX(), 80);
  EXPECT_EQ(console::WhereY(), 25);
}

// The blanks take the attribute set by SetTextAttribute, from the cursor's cell to column 80, and
// the cursor stays put.
TEST_F(BiosConsole, ClearToEndOfLineInTheTextAttribute) {
  console::Write("abcdefgh\r\nnext");
  console::GotoXY(4, 1);
  console::SetTextAttribute(0x1E);
  console::ClearEol();
  EXPECT_EQ(RowText(1), "abc");
  EXPECT_EQ(CellAttribute(3, 1), 0x07);
  EXPECT_EQ(CellAttribute(4, 1), 0x1E);
  EXPECT_EQ(CellAttribute(80, 1), 0x1E);
  EXPECT_EQ(RowText(2), "next");
  EXPECT_EQ(console::WhereX(), 4);
  EXPECT_EQ(console::WhereY(), 1);
}

TEST_F(BiosConsole, ClearScreenInTheTextAttributeAndHome) {
  console::Write("\x1b[1;31mred\x1b[20;20Hthere");
  // The driver's colour is still bright red here, so 0x07 in the cleared cells can come only from
  // the text attribute.
  console::SetTextAttribute(0x07);
  console::ClearScreen();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowText(row), "");
    EXPECT_EQ(CellAttribute(40, row), 0x07);
  }
  EXPECT_EQ(console::WhereX(), 1);
  EXPECT_EQ(console::WhereY(), 1);
}

// Neither colour may leak into the other: 0x70 does not affect written text, and the driver's
// green does not change the text attribute.
TEST_F(BiosConsole, TextAttributeAndDriverColourAreSeparate) {
  EXPECT_EQ(console::TextAttribute(), 0x07);
  console::SetTextAttribute(0x70);
  EXPECT_EQ(console::TextAttribute(), 0x70);
  console::Write("a\x1b[1;32mb");
  EXPECT_EQ(CellAttribute(1, 1), 0x07);  // the driver writes in its own colour
  EXPECT_EQ(CellAttribute(2, 1), 0x0A);
  EXPECT_EQ(console::TextAttribute(), 0x70);
}

}  // namespace
