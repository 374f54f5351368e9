// The sysop information screen as it stands during its half second.
#include "kit/screen/sysop_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/bios_console.h"
#include "platform/console/console.h"
#include "screen_fixture.h"
#include "tests/support/fake_clock.h"

namespace {

using Screen = std::vector<std::uint8_t>;

// ShowSysopInfo clears the screen before it returns, so the finished picture can only be caught
// while it waits. The wait hook copies the screen at the 500 ms pause into shown_, which Text and
// Attr read, and adds up all pauses, including the short ones of the growing box.
class SysopScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    console::ResetConsoleForTest();
    clock_.Install();
    clock_.on_wait = [this](int ms) {
      if (ms == 500) shown_ = Snapshot();
      pauses_ms_ += ms;
    };
    Session.UserName = "John Smith";
    Session.UserLocation = "Springfield";
    Session.BaudText = "2400 BAUD,N,8,1";
    // The highest 16-bit value and a negative time left check that the first is printed unsigned
    // and the second with its sign.
    Session.SecurityLevel = 65535;
    Session.MinutesLeft = -12;
    // Each flag text has its X in a different place, so two swapped rows would be noticed.
    Session.FlagText = {Text8("X-------"), Text8("-X------"), Text8("--X-----"), Text8("---X----")};
    Session.IsRa10x = true;
    Session.IsRa110 = false;
    Session.IsRa004 = false;
    Session.IsQbbs275 = false;
    Session.OutputBuffering = false;
    Session.SysopKeysOn = false;
    Session.UserKeysOn = false;
    Session.LocalMode = true;
    Session.ExitPath = "C:\\RA\\";
    Session.StartTime = "09:58:12";
    Session.StartDate = "06-01-94";
    Session.NodeText = "1";
  }
  void TearDown() override { console::ResetConsoleForTest(); }

  // Reads the stored picture, not the live screen, and needs shown_ to be filled. A length that
  // passes column 80 continues in column 1 of the next row, as the cells lie in memory.
  std::string Text(int column, int row, std::size_t length) const {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(shown_[(row - 1) * 160 + (column - 1 + i) * 2]);
    return text;
  }
  std::uint8_t Attr(int column, int row) const { return shown_[(row - 1) * 160 + (column - 1) * 2 + 1]; }

  FakeClock clock_{1994, 6, 1, 10, 0, 0};
  Screen shown_;
  int pauses_ms_ = 0;
};

TEST_F(SysopScreenTest, BoxTitleLabelsAndValues) {
  ShowSysopInfo();
  // Stops the test here if the 500 ms pause never came, because the checks below would index an
  // empty vector.
  ASSERT_FALSE(shown_.empty());
  // The double-line box over (1, 2)-(79, 14), white on black.
  EXPECT_EQ(Text(1, 2, 1), "\xC9");
  EXPECT_EQ(Text(79, 2, 1), "\xBB");
  EXPECT_EQ(Text(1, 14, 1), "\xC8");
  EXPECT_EQ(Text(79, 14, 1), "\xBC");
  EXPECT_EQ(Text(1, 8, 1), "\xBA");
  EXPECT_EQ(Attr(1, 2), 0x0F);
  EXPECT_EQ(Text(80, 2, 1), " ");  // column 80 is not the box's
  // The title set into the top line.
  EXPECT_EQ(Text(2, 2, 22), "\xCD\xCD\xCD\xB9 Quillo 3.2/b1 \xCC\xCD\xCD");
  // The title text with its blanks fills columns 6 to 20 in 0x0C; the connecting pieces in columns
  // 5 and 21 keep the frame's 0x0F.
  EXPECT_EQ(Attr(5, 2), 0x0F);
  EXPECT_EQ(Attr(6, 2), 0x0C);
  EXPECT_EQ(Attr(20, 2), 0x0C);
  EXPECT_EQ(Attr(21, 2), 0x0F);

  // Labels start in column 3 or 42 and their values in column 13 or 54. The speed shown is the
  // part of BaudText before its first blank.
  struct Cell {
    int column, row;
    std::string text;
    std::uint8_t attribute;
  } cells[] = {
      {3, 4, "User:     John Smith", 0x0E},
      {13, 4, "John Smith", 0x02},
      {3, 5, "Location: Springfield", 0x0E},
      {13, 6, "2400 ", 0x02},
      {3, 7, "Security: 65535", 0x0E},
      {13, 7, "65535", 0x02},
      {3, 8, "Time:     -12", 0x0E},
      {13, 8, "-12", 0x02},
      {3, 9, "A-Flags:  X-------", 0x0E},
      {13, 12, "---X----", 0x02},
      {42, 4, "BBS Type:   RemoteAccess V1.0x", 0x0E},
      {54, 4, "RemoteAccess V1.0x", 0x02},
      {42, 5, "Buffers:    OFF", 0x0E},
      {42, 6, "Sysop Keys: OFF", 0x0E},
      {42, 7, "User Keys:  OFF", 0x0E},
      {42, 8, "Local Mode: ON ", 0x0E},
      {54, 8, "ON", 0x02},
      {42, 9, "Exit Path:  C:\\RA\\", 0x0E},
      {42, 10, "Start Time: 09:58:12", 0x0E},
      {42, 11, "Start Date: 06-01-94", 0x0E},
      {42, 12, "Node:       1 ", 0x0E},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(Text(c.column, c.row, c.text.size()), c.text) << c.column << "," << c.row;
    // Only the first cell's attribute is compared, which is why values also have entries of their
    // own beside the label entries.
    EXPECT_EQ(Attr(c.column, c.row), c.attribute) << c.column << "," << c.row;
  }
  // Half a second of the finished screen after about 0.4 s of the box
  // growing, then the local screen cleared again.
  EXPECT_EQ(pauses_ms_, 38 * 10 + 500);
  // CharAt looks at the live screen, where the name label seen in shown_ must be gone by now.
  EXPECT_EQ(CharAt(3, 4), ' ');
  EXPECT_EQ(console::WhereY(), 1);
}

// Every flag that is set writes its name at column 54, the later over the earlier. With two set,
// the 14 characters of the QuickBBS text leave the last four of the 18 below it, "1.0x".
TEST_F(SysopScreenTest, BoardTypesAreWrittenOverOneAnother) {
  struct {
    bool ra004, ra10x, ra110, qbbs;
    std::string shown;
  } cases[] = {
      {false, true, true, false, "RemoteAccess V1.10"},
      {true, false, false, false, "RemoteAccess V0.04"},
      {false, true, false, true, "QuickBBS V2.751.0x"},  // the shorter text over the longer
      {false, false, false, false, "                  "},
  };
  for (const auto& c : cases) {
    Session.IsRa004 = c.ra004;
    Session.IsRa10x = c.ra10x;
    Session.IsRa110 = c.ra110;
    Session.IsQbbs275 = c.qbbs;
    // Drops the previous case's picture, so that the text compared comes from this pass.
    shown_.clear();
    ShowSysopInfo();
    EXPECT_EQ(Text(54, 4, c.shown.size()), c.shown);
  }
}

TEST_F(SysopScreenTest, SpeedWithoutABlankShowsNothingAndALongPlaceRunsOn) {
  // Without a blank there is no part to cut off as the speed, so the value cells stay empty.
  Session.BaudText = "LOCAL";
  Session.UserLocation = std::string(75, 'L');
  ShowSysopInfo();
  EXPECT_EQ(Text(13, 6, 6), "      ");
  // 75 characters from column 13: 68 to column 80, then 7 into row 6.
  EXPECT_EQ(Text(79, 5, 2), "LL");
  // The seven characters that run on also replace the frame's left side in column 1; column 8
  // shows that they stop there.
  EXPECT_EQ(Text(1, 6, 8), "LLLLLLL ");
}

}  // namespace
