/*
 * Compares the bytes that output calls send to the caller with those shown on the local console,
 * and checks the local screen buffer and cursor. Remote() or Local() comes first, since it decides
 * whether the line is used and whether ANSI sequences are allowed. Sent() and Shown() empty what
 * they read, so a call in the middle of a test discards the earlier output. The session's current
 * colour links one write to the next: a write sends a colour sequence only when its colour differs
 * from that one.
 */
#include "kit/terminal/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kit/session/session_state.h"
#include "platform/console/bios_console.h"
#include "platform/console/console.h"
#include "tests/kit/terminal/terminal_fixture.h"

namespace {

class OutputTest : public TerminalTest {
 protected:
  // Every row of the screen but 23 named after its number; then a line of
  // text written at the start of row 23.
  static void PutLastLineOnRow23() {
    // PutOnScreen stores straight into the screen buffer, so these rows neither move the cursor
    // nor add bytes to Shown().
    for (int row = 1; row <= 25; ++row) {
      if (row != 23) PutOnScreen(row, "row " + std::to_string(row));
    }
    // The line end of PutLine takes the cursor from row 23 to row 24, the first row of the status
    // area.
    console::GotoXY(1, 23);
    PutLine(0, 15, 0, "last");
  }
};

struct ColourCase {
  std::uint8_t background, foreground, blink;
  const char* sequence;  // after the ESC
};

class ColourSequenceTest : public TerminalTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourSequenceTest, GoesToBothSidesAndLeavesTheCurrentColour) {
  const ColourCase& c = GetParam();
  Remote();
  SendColour(c.background, c.foreground, c.blink);
  EXPECT_EQ(Sent(), Esc(c.sequence));
  EXPECT_EQ(Shown(), Esc(c.sequence));
  EXPECT_EQ(Session.CurrentBackground, 0);
  EXPECT_EQ(Session.CurrentForeground, 15);
  EXPECT_EQ(Session.CurrentBlink, 0);
}

// Foregrounds from 8 up are bright. A steady colour starts with 0 and then the brightness, a
// blinking one with the brightness and then 5. For background 4, foreground 2, blink 1 that gives
// 0;5, then 32 for green and 41 for red, as ANSI numbers red 1 where the PC has 4.
INSTANTIATE_TEST_SUITE_P(Examples, ColourSequenceTest,
                         ::testing::Values(ColourCase{0, 15, 0, "[0;1;37;40m"}, ColourCase{0, 7, 0, "[0;0;37;40m"},
                                           ColourCase{0, 13, 1, "[1;5;35;40m"}, ColourCase{4, 2, 1, "[0;5;32;41m"},
                                           ColourCase{1, 14, 0, "[0;1;33;44m"},
                                           // cyan and brown swap; a blink other than 1 is steady
                                           ColourCase{6, 3, 2, "[0;0;36;43m"}, ColourCase{3, 6, 0, "[0;0;33;46m"},
                                           ColourCase{7, 9, 1, "[1;5;34;47m"}));

// Output asks the line's status before every byte and at every write, yet
// the caller's line is not read (empty) each time: a few reads for a whole
// screen, where it was one or two a byte.
TEST_F(OutputTest, AScreenOfOutputReadsTheCallersLineAFewTimesOnly) {
  Remote();
  const std::size_t before = fossil::LineReadsForTest(0);
  // The colour runs from 9 to 15 and starts over, so no two neighbouring lines share one and each
  // line carries a sequence besides its 79 characters.
  for (int line = 0; line < 24; ++line) PutLine(0, static_cast<std::uint8_t>(9 + line % 7), 0, std::string(79, 'x'));
  EXPECT_LT(fossil::LineReadsForTest(0) - before, 50u);
  const std::string sent = Sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 'x'), 24 * 79);
}

// ... and what the caller sends meanwhile is still read, at the next look
// after a moment or after a wait.
TEST_F(OutputTest, WhatTheCallerSendsDuringOutputIsStillSeen) {
  Remote();
  PutLine(0, 15, 0, "a line");
  CallerTypes("k");
  EXPECT_EQ(ReceiveChar(), 'k');
}

// The current colour is recorded even though no sequence goes out: PutText leaves 1 and 14 behind,
// while SendColour leaves no trace.
TEST_F(OutputTest, NoColourSequenceForACallerWithoutAnsi) {
  Remote(false);
  SendColour(4, 2, 1);
  PutText(1, 14, 0, "Hi");
  EXPECT_EQ(Sent(), "Hi");
  EXPECT_EQ(Shown(), "Hi");
  EXPECT_EQ(Session.CurrentBackground, 1);
  EXPECT_EQ(Session.CurrentForeground, 14);
}

TEST_F(OutputTest, FirstLineInTheStartColourIsOnlyCrLf) {
  Remote();
  PutLine(0, 15, 0, "");
  EXPECT_EQ(Sent(), "\r\n");
  EXPECT_EQ(Shown(), "\r\n");
}

TEST_F(OutputTest, ColourIsSentOnlyWhenItChanges) {
  Remote();
  PutText(0, 14, 0, "One");
  PutText(0, 14, 0, "Two");
  PutLine(0, 13, 1, "Three");
  const std::string expected = Esc("[0;1;33;40m") + "OneTwo" + Esc("[1;5;35;40m") + "Three\r\n";
  EXPECT_EQ(Sent(), expected);
  EXPECT_EQ(Shown(), expected);
  EXPECT_EQ(Session.CurrentForeground, 13);
  EXPECT_EQ(Session.CurrentBlink, 1);
}

// As the current colour is still 15 after SendColour, the line in 15 counts as unchanged and sends
// no sequence of its own.
TEST_F(OutputTest, SendColourDoesNotMoveTheCurrentColour) {
  Remote();
  SendColour(0, 7, 0);
  PutLine(0, 15, 0, "Bright");
  EXPECT_EQ(Sent(), Esc("[0;0;37;40m") + "Bright\r\n");
}

struct LineEndCase {
  std::string text;
  LineEnd line_end;
  std::string expected;
};

class LineEndTest : public TerminalTest, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(LineEndTest, OnlyCrLfAddsTheLineEnd) {
  const LineEndCase& c = GetParam();
  Remote();
  // Written in the starting colour, so no colour sequence gets into the expected bytes.
  PutString(c.text, c.line_end, 0, 15, 0);
  EXPECT_EQ(Sent(), c.expected);
}

// With 253 characters the two bytes of the line end just fit; 254 leave room for the carriage
// return only, and 255 for neither.
INSTANTIATE_TEST_SUITE_P(
    Modes, LineEndTest,
    ::testing::Values(LineEndCase{"ab", LineEnd::CrLf, "ab\r\n"}, LineEndCase{"ab", LineEnd::None, "ab"},
                      LineEndCase{"", LineEnd::CrLf, "\r\n"}, LineEndCase{"", LineEnd::None, ""},
                      // the line end is cut with the text at 255 characters
                      LineEndCase{std::string(253, 'x'), LineEnd::CrLf, std::string(253, 'x') + "\r\n"},
                      LineEndCase{std::string(254, 'x'), LineEnd::CrLf, std::string(254, 'x') + "\r"},
                      LineEndCase{std::string(255, 'x'), LineEnd::CrLf, std::string(255, 'x')}));

TEST_F(OutputTest, BellReachesTheCallerButNotTheLocalScreen) {
  Remote();
  // The literal is split because b is a hex digit: joined, the escape would read as the single
  // character 0x7B.
  PutText(0, 15, 0,
          "a\x07"
          "b");
  EXPECT_EQ(Sent(),
            "a\x07"
            "b");
  EXPECT_EQ(Shown(), "ab");
}

TEST_F(OutputTest, BellRingsLocallyInALocalSession) {
  Local();
  PutText(0, 15, 0,
          "a\x07"
          "b");
  EXPECT_EQ(Shown(),
            "a\x07"
            "b");
  EXPECT_EQ(Sent(), "");
}

TEST_F(OutputTest, LocalSessionSendsNothingToTheLine) {
  Local();
  PutLine(0, 14, 0, "Text");
  NewLine();
  EraseBack(' ');
  ClearScreen();
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Shown(), Esc("[0;1;33;40m") + "Text\r\n\r\n\b \b" + Esc("[0;1;37;40m") + Esc("[2J") + Esc("[H"));
}

// Local text and line ends depend on SnoopOn, but the colour sequence and the rub-out pass
// regardless.
TEST_F(OutputTest, SnoopOffHidesTextButNotColoursAndErasing) {
  Remote();
  Session.SnoopOn = false;
  PutLine(0, 14, 0, "Hidden");
  NewLine();
  EraseBack(' ');
  EXPECT_EQ(Sent(), Esc("[0;1;33;40m") + "Hidden\r\n\r\n\b \b");
  EXPECT_EQ(Shown(), Esc("[0;1;33;40m") + "\b \b");
  EXPECT_EQ(ScreenRow(1), "");
}

TEST_F(OutputTest, NewLineAndEraseBackGoToBothSides) {
  Remote();
  PutText(0, 15, 0, "ab");
  EraseBack(' ');
  NewLine();
  EXPECT_EQ(Sent(), "ab\b \b\r\n");
  EXPECT_EQ(Shown(), "ab\b \b\r\n");
  EXPECT_EQ(ScreenRow(1), "a");
  EXPECT_EQ(console::WhereY(), 2);
}

TEST_F(OutputTest, LocalLineShowsTextOnlyLocallyAndRestoresTheColour) {
  Remote();
  // An empty text still changes the current colour to 14, which gives the local line a colour to
  // restore.
  PutText(0, 14, 0, "");
  Sent();
  Shown();
  LocalLineColourBoth(0, 12, 0, "Note\x07");
  EXPECT_EQ(Sent(), Esc("[0;1;31;40m") + Esc("[0;1;33;40m"));
  EXPECT_EQ(Shown(), Esc("[0;1;31;40m") + "Note\x07\r\n" + Esc("[0;1;33;40m"));
  LocalTextColourBoth(0, 10, 0, "More");
  EXPECT_EQ(Shown(), Esc("[0;1;32;40m") + "More" + Esc("[0;1;33;40m"));
  EXPECT_EQ(Session.CurrentForeground, 14);
}

TEST_F(OutputTest, LocalLineWithoutAnsiIsJustTheText) {
  Remote(false);
  LocalLineColourBoth(0, 12, 0, "Note");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Shown(), "Note\r\n");
  EXPECT_EQ(ScreenRow(1), "Note");
}

// ClearScreen

TEST_F(OutputTest, ClearScreenForAnAnsiCallerSendsTheSequenceInBrightWhite) {
  Remote();
  PutText(0, 14, 0, "x");
  Sent();
  Shown();
  PutOnScreen(5, "old");
  PutOnScreen(25, "bottom");
  console::SetTextAttribute(0x1E);
  ClearScreen();
  EXPECT_EQ(Sent(), Esc("[0;1;37;40m") + Esc("[2J") + Esc("[H"));
  EXPECT_EQ(Shown(), Esc("[0;1;37;40m") + Esc("[2J") + Esc("[H"));
  EXPECT_EQ(ScreenRow(5), "");
  EXPECT_EQ(ScreenRow(25), "");
  EXPECT_EQ(Session.CurrentForeground, 15);
}

TEST_F(OutputTest, ClearScreenWithoutAnsiSendsFormFeedAndClearsLocally) {
  Remote(false);
  PutOnScreen(5, "old");
  PutOnScreen(25, "bottom");
  console::SetTextAttribute(0x1E);
  ClearScreen();
  EXPECT_EQ(Sent(), "\x0C");
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(ScreenRow(5), "");
  EXPECT_EQ(ScreenRow(25), "");
  EXPECT_EQ(console::TextAttribute(), 0x07);
  // Each cell is a character byte and an attribute byte, so this is the attribute of row 5, column
  // 1. PutOnScreen had set it to 0x1F, and the clear must replace it.
  EXPECT_EQ(video::ScreenBuffer()[(4 * 80) * 2 + 1], 0x07);
}

// An ANSI erase would wipe all 25 rows, so with the status line on the local screen is cleared
// without any console bytes, rows 1 to 23 only. The cursor starts away from the corner to show
// that the clear brings it home.
TEST_F(OutputTest, ClearScreenWithStatusLineKeepsRows24And25) {
  Remote();
  Session.StatusLineOn = true;
  for (int row = 1; row <= 25; ++row) PutOnScreen(row, "row " + std::to_string(row));
  console::GotoXY(10, 12);
  ClearScreen();
  EXPECT_EQ(Sent(), "\x0C");  // a form feed even to an ANSI caller
  EXPECT_EQ(Shown(), "");
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(ScreenRow(row), "") << row;
  EXPECT_EQ(ScreenRow(24), "row 24");
  EXPECT_EQ(ScreenRow(25), "row 25");
  EXPECT_EQ(console::WhereX(), 1);
  EXPECT_EQ(console::WhereY(), 1);
  EXPECT_EQ(console::TextAttribute(), 0x07);
}

TEST_F(OutputTest, ClearScreenWithStatusLineAndSnoopOffLeavesTheLocalScreen) {
  Remote();
  Session.StatusLineOn = true;
  Session.SnoopOn = false;
  PutOnScreen(3, "kept");
  ClearScreen();
  EXPECT_EQ(Sent(), "\x0C");
  EXPECT_EQ(ScreenRow(3), "kept");
}

// CursorTo

struct CursorCase {
  int row, column;
  bool ansi;
  std::string expected;
};

class CursorToTest : public TerminalTest, public ::testing::WithParamInterface<CursorCase> {};

// Row 25 and column 80 are the last ones sent; 26 or 81 gives no output at all. Zero is not held
// back and goes out as it is, and a caller without ANSI gets nothing even for a valid position.
TEST_P(CursorToTest, SendsThePositionOnlyInsideTheScreen) {
  const CursorCase& c = GetParam();
  Remote(c.ansi);
  Session.CurrentForeground = 14;  // the current colour, whatever it is, goes out unchanged
  CursorTo(c.row, c.column);
  EXPECT_EQ(Sent(), c.expected);
  EXPECT_EQ(Shown(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, CursorToTest,
                         ::testing::Values(CursorCase{26, 1, true, ""}, CursorCase{1, 81, true, ""},
                                           CursorCase{0, 0, true, Esc("[0;0H")},
                                           CursorCase{25, 80, true, Esc("[25;80H")}, CursorCase{5, 7, false, ""}));

// KeepAboveStatusLine

TEST_F(OutputTest, LineOntoRow24ScrollsRows1To23WithTheStatusLineOn) {
  Remote();
  Session.StatusLineOn = true;
  PutLastLineOnRow23();
  EXPECT_EQ(ScreenRow(1), "row 2");
  EXPECT_EQ(ScreenRow(22), "last");
  EXPECT_EQ(ScreenRow(23), "");
  EXPECT_EQ(ScreenRow(24), "row 24");
  EXPECT_EQ(ScreenRow(25), "row 25");
  EXPECT_EQ(console::WhereY(), 23);
  EXPECT_EQ(console::WhereX(), 1);
  EXPECT_EQ(Sent(), "last\r\n");
}

TEST_F(OutputTest, LineOntoRow24DoesNotScrollWithTheStatusLineOff) {
  Remote();
  PutLastLineOnRow23();
  EXPECT_EQ(ScreenRow(1), "row 1");
  EXPECT_EQ(ScreenRow(23), "last");
  EXPECT_EQ(console::WhereY(), 24);
}

// StatusLineOn is not set here, yet the call scrolls, so that switch is left to its callers. Even
// from row 25 it scrolls by one row only, which takes the text from row 2 to row 1.
TEST_F(OutputTest, KeepAboveStatusLineKeepsTheColumn) {
  Local();
  PutOnScreen(2, "second");
  console::GotoXY(17, 25);
  KeepAboveStatusLine();
  EXPECT_EQ(ScreenRow(1), "second");
  EXPECT_EQ(console::WhereX(), 17);
  EXPECT_EQ(console::WhereY(), 23);

  // Row 23 is still above the status area, so this call must neither scroll nor move the cursor.
  console::GotoXY(4, 23);
  KeepAboveStatusLine();
  EXPECT_EQ(ScreenRow(1), "second");
  EXPECT_EQ(console::WhereY(), 23);
}

TEST_F(OutputTest, NewLineKeepsAboveTheStatusLine) {
  Remote();
  Session.StatusLineOn = true;
  PutOnScreen(1, "top");
  PutOnScreen(2, "next");
  // From row 23 a bare line end reaches row 24 just as a written line does, so it needs the same
  // scroll.
  console::GotoXY(3, 23);
  NewLine();
  EXPECT_EQ(ScreenRow(1), "next");
  EXPECT_EQ(console::WhereY(), 23);
}

}  // namespace
