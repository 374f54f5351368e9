// The status line in the screen buffer: its codes, its pages, its rows and
// the output kept above it.
#include "kit/terminal/status_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kit/session/session_state.h"
#include "kit/terminal/input.h"
#include "kit/terminal/output.h"
#include "platform/console/bios_console.h"
#include "platform/console/console.h"
#include "platform/console/terminal_view.h"
#include "tests/kit/terminal/terminal_fixture.h"

namespace {

class StatusLineTest : public TerminalTest {
 protected:
  // The base set-up comes first because it makes the session fresh; these values have to be
  // written on top of it.
  void SetUp() override {
    TerminalTest::SetUp();
    Session.UserName = "JOHN SMITH";
    Session.UserLocation = "SPRINGFIELD";
    Session.NodeTwoDigit = "01";
    Session.SecurityLevel = 10;
    Session.MinutesLeft = 45;
    Session.BaudText = "2400 BAUD,N,8,1";
    Session.BbsName = "THE TEST BOARD";
    Session.SysopName = "SAM SYSOP";
    Session.DoorTitle = "Mirabex";
    Session.StartDate = "06-01-94";
    Session.StartTime = "09:58:12";
    Session.AnsiMode = true;
  }
  void TearDown() override {
    // Showing a status page pins two bottom rows of the console. They are released here so that
    // the pin does not outlast the test.
    console::PinBottomRows(0);
    TerminalTest::TearDown();
  }

  // Characters of a row, all 80 of them.
  static std::string FullRow(int row) {
    // Trailing blanks are kept, unlike in ScreenRow, so padding and empty bars can be compared
    // exactly.
    std::string text;
    for (int c = 1; c <= 80; ++c) text += static_cast<char>(CharAt(c, row));
    return text;
  }
  // A row takes 160 bytes, two for each of its 80 cells, with the character first and its
  // attribute after it. Row 24, column 1 is therefore byte 3680, and its attribute byte 3681. Rows
  // and columns count from 1.
  static std::uint8_t CharAt(int column, int row) { return video::ScreenBuffer()[(row - 1) * 160 + (column - 1) * 2]; }
  static std::uint8_t AttrAt(int column, int row) {
    return video::ScreenBuffer()[(row - 1) * 160 + (column - 1) * 2 + 1];
  }
  // 0x70 is black on light grey. A failed ASSERT leaves this helper at the first wrong cell, but
  // the calling test goes on.
  static void ExpectGreyRows() {
    for (int row = 24; row <= 25; ++row) {
      for (int c = 1; c <= 80; ++c) ASSERT_EQ(AttrAt(c, row), 0x70) << c << "," << row;
    }
  }
};

struct CodeCase {
  const char* name;
  std::function<void()> setup;
  std::string text;
  std::string shown;
};

// Each code has a fixed width, which the "|" in the texts makes visible: 8 for ~R, 5 for ~S and
// ~C, 10 for ~B, 6 for ~A. Shorter values are padded and longer ones cut, so 12000 minutes lose
// the "n". A tilde without a known capital letter after it becomes "?" and the next character is
// read afresh, which is why "~~S" still shows the security level. The cut to 78 applies to the
// replaced text.
TEST_F(StatusLineTest, CodesAreReplacedByTheirValues) {
  const CodeCase cases[] = {
      {"five minutes", [] { Session.MinutesLeft = 5; }, "~R|", "5 Min   |"},
      {"five digits cut", [] { Session.MinutesLeft = 12000; }, "~R|", "12000 Mi|"},
      {"negative time", [] { Session.MinutesLeft = -3; }, "~R|", "-3 Min  |"},
      {"security 10", [] { Session.SecurityLevel = 10; }, "~S|", "10   |"},
      {"security 65535", [] { Session.SecurityLevel = 65535; }, "~S|", "65535|"},
      {"a 2400 line", [] { Session.BaudText = "2400 BAUD,N,8,1"; }, "~B|", "2400 Bps  |"},
      {"speed without a blank", [] { Session.BaudText = "LOCAL"; }, "~B|", "Local Bps |"},
      {"ansi", [] { Session.AnsiMode = true; }, "~A|", "[ANSI]|"},
      {"no ansi", [] { Session.AnsiMode = false; }, "~A|", "      |"},
      {"clock", [] {}, "~C|", "10:00|"},
      {"unknown code", [] {}, "a~xb", "a?xb"},
      {"trailing tilde", [] {}, "end~", "end?"},
      {"double tilde", [] { Session.SecurityLevel = 7; }, "~~S", "?7    "},
      {"several", [] { Session.MinutesLeft = 9; }, "~S~R~r", "10   9 Min   ?r"},
      {"cut to 78", [] { Session.MinutesLeft = 5; }, std::string(75, '.') + "~R", std::string(75, '.') + "5 M"},
  };
  for (const CodeCase& c : cases) {
    SetUp();
    c.setup();
    EXPECT_EQ(StatusRowText(c.text), c.shown) << c.name;
  }
}

TEST_F(StatusLineTest, PageOneAndTwoAreBuiltFromTheSession) {
  // The stored pages keep their codes, such as ~B, and the values are filled in when a page is
  // drawn. Names are fixed at this point, so a changed name needs another build.
  BuildStatusPages();
  // 50 - (10 + 11) = 29 blanks before "[Line ".
  EXPECT_EQ(Session.StatusTopText[0], "John Smith of Springfield at ~B" + std::string(29, ' ') + "[Line 01]");
  EXPECT_EQ(Session.StatusBottomText[0],
            "Security: ~S  Time : ~R     ~A              " + std::string(13, ' ') + "Mirabex");
  EXPECT_EQ(Session.StatusTopText[1], "BBS Name:   The Test Board");
  EXPECT_EQ(Session.StatusBottomText[1], "Sysop Name: Sam Sysop");

  // Name and location of 50 characters or more together: no blanks, and
  // the row cut to 78.
  Session.UserName = std::string(25, 'A');
  Session.UserLocation = std::string(25, 'B');
  BuildStatusPages();
  // The two names and " of " take 25 + 4 + 25 = 54 characters, so the rest starts at 54, with no
  // blank before "[Line".
  EXPECT_EQ(Session.StatusTopText[0].View().substr(54), " at ~B[Line 01]");
  Session.UserName = std::string(30, 'A');
  Session.UserLocation = std::string(30, 'B');
  BuildStatusPages();
  EXPECT_EQ(Session.StatusTopText[0].size(), 78u);
  EXPECT_TRUE(Session.StatusTopText[0].View().ends_with(" at ~B[Line 01"));

  // The names pass through NameCase, which lowers a letter after "~": a
  // code in a name shows as "?" and its letter.
  Session.UserName = "A~R";
  Session.UserLocation = "X";
  BuildStatusPages();
  EXPECT_TRUE(StatusRowText(Session.StatusTopText[0]).starts_with("A?r of X at 2400 Bps  "));
}

TEST_F(StatusLineTest, PageOneIsDrawnInGreyWithTheCursorPutBack) {
  BuildStatusPages();
  console::GotoXY(12, 7);
  SetStatusPage(1);
  EXPECT_TRUE(Session.StatusLineOn);
  ExpectGreyRows();
  // Drawing puts one blank in front and fills up to column 80. Here ~B grows from 2 characters to
  // 10, so the text is 77 long and two blanks follow it.
  EXPECT_EQ(FullRow(24),
            " John Smith of Springfield at 2400 Bps  " + std::string(29, ' ') + "[Line 01]" + std::string(2, ' '));
  const std::string bottom =
      "Security: 10     Time : 45 Min       [ANSI]              " + std::string(13, ' ') + "Mirabex";
  EXPECT_EQ(FullRow(25), " " + bottom + std::string(79 - bottom.size(), ' '));
  EXPECT_EQ(console::WhereX(), 12);
  EXPECT_EQ(console::WhereY(), 7);
  EXPECT_EQ(Sent(), "");  // the caller never sees it
}

TEST_F(StatusLineTest, PageThreeWithoutExitInfoHasEmptyFlagFields) {
  // FlagText is filled in on purpose: without exit information the fields have to stay blank in
  // spite of it.
  Session.UseExitInfo = false;
  Session.FlagText[0] = "X-------";
  Session.SnoopOn = false;
  SetStatusPage(3);
  // Page three is drawn without BuildStatusPages having run. The start time loses its seconds.
  EXPECT_EQ(ScreenRow(24), " Program started on: 06-01-94 at 09:58   Current Time : 10:00   45 Min   Left");
  EXPECT_EQ(ScreenRow(25), " Flags:  A:[        ]  B:[        ]  C:[        ]  D:[        ]   [Snoop OFF]");
  ExpectGreyRows();

  Session.UseExitInfo = true;
  Session.FlagText = {Text8("X-------"), Text8("-X------"), Text8("--X-----"), Text8("XXXXXXXX")};
  Session.SnoopOn = true;
  DrawStatusLine();
  EXPECT_EQ(ScreenRow(25), " Flags:  A:[X-------]  B:[-X------]  C:[--X-----]  D:[XXXXXXXX]   [Snoop ON]");
}

TEST_F(StatusLineTest, PagesFourToNineAreEmptyBars) {
  BuildStatusPages();
  // Page one is drawn first so that the bars have text to wipe out.
  SetStatusPage(1);
  for (std::uint8_t page = 4; page <= 9; ++page) {
    SetStatusPage(page);
    EXPECT_EQ(FullRow(24), std::string(80, ' ')) << int{page};
    EXPECT_EQ(FullRow(25), std::string(80, ' ')) << int{page};
    ExpectGreyRows();
  }
}

TEST_F(StatusLineTest, F10ClearsTheRowsAndF1BringsPageOneBack) {
  BuildStatusPages();
  SetStatusPage(2);
  console::GotoXY(5, 9);
  SetStatusPage(10);
  EXPECT_FALSE(Session.StatusLineOn);
  EXPECT_EQ(Session.StatusLinePage, 10);
  EXPECT_EQ(console::PinnedBottomRows(), 0);
  for (int row = 24; row <= 25; ++row) {
    EXPECT_EQ(FullRow(row), std::string(80, ' '));
    // The freed rows take the console's current attribute, so no grey is left behind.
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(AttrAt(c, row), console::TextAttribute());
  }
  EXPECT_EQ(console::WhereX(), 5);
  EXPECT_EQ(console::WhereY(), 9);

  // No new build is needed, as the page texts outlive switching the line off.
  SetStatusPage(1);
  EXPECT_TRUE(Session.StatusLineOn);
  EXPECT_EQ(console::PinnedBottomRows(), 2);
  EXPECT_TRUE(ScreenRow(24).starts_with(" John Smith of Springfield"));
  ExpectGreyRows();
}

TEST_F(StatusLineTest, OutputScrollsAboveTheLineAndTheWatchRedrawsIt) {
  Remote();
  BuildStatusPages();
  SetStatusPage(1);
  for (int i = 1; i <= 30; ++i) PutLine(0, 7, 0, "line " + std::to_string(i));
  EXPECT_EQ(ScreenRow(22), "line 30");
  EXPECT_EQ(ScreenRow(1), "line 9");
  EXPECT_EQ(console::WhereY(), 23);
  EXPECT_TRUE(ScreenRow(24).starts_with(" John Smith"));
  ExpectGreyRows();

  // Written over between two redraws, painted over at the next five-second
  // step; the minute step counts the time left down on screen.
  PutOnScreen(25, "scribble");
  clock.Advance(5000);
  WatchSession();
  EXPECT_TRUE(ScreenRow(25).starts_with(" Security: 10     Time : 45 Min"));
  // 5 + 55 seconds bring the clock to 10:01:00, a new minute, so the time left drops from 45 to
  // 44.
  clock.Advance(55000);
  WatchSession();
  EXPECT_TRUE(ScreenRow(25).starts_with(" Security: 10     Time : 44 Min"));
  SetStatusPage(3);
  EXPECT_TRUE(ScreenRow(24).find("Current Time : 10:01   44 Min   Left") != std::string::npos);
}

TEST_F(StatusLineTest, AltDRedrawsTheSnoopStateOnlyWhileTheLineIsShown) {
  Remote();
  SetStatusPage(3);
  // Alt-D is split before "d", which would otherwise extend the hex escape; "k" gives GetKey
  // something to return.
  keyboard::InjectForTest(
      "\x1B"
      "d"
      "k");
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_TRUE(ScreenRow(25).ends_with("[Snoop OFF]"));

  SetStatusPage(10);
  // This press turns the echo on again while the line is hidden. Nothing is drawn in rows 24 and
  // 25, and the new state appears when page 3 is next shown.
  keyboard::InjectForTest(
      "\x1B"
      "d"
      "k");
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_EQ(ScreenRow(24), "");
  EXPECT_EQ(ScreenRow(25), "");
  SetStatusPage(3);
  EXPECT_TRUE(ScreenRow(25).ends_with("[Snoop ON]"));
}

}  // namespace
