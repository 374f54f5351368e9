/*
 * Checks the routines that scroll, copy, save, fill and frame rectangles of the 80 by 25 text
 * screen, the box that grows from its centre, and the window error report. Most tests fill the
 * screen with a pattern that gives the column in the character and the row in the attribute, run
 * one call, and compare cells, so a moved cell tells where it came from. The growing box is
 * watched through the fake clock, whose wait hook runs at each pause and stores a copy of the
 * screen. The error tests send the console's output into a pipe and read it back. They share the
 * global Session, which the base fixture sets to known values before each test.
 */
#include "kit/screen/regions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kit/screen/direct_video.h"
#include "platform/console/console.h"
#include "platform/console/output_target.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "screen_fixture.h"
#include "tests/platform/console/pty.h"
#include "tests/support/fake_clock.h"

namespace {

using Screen = std::vector<std::uint8_t>;

// Columns and rows count from 1, a row takes 160 bytes, and a cell is a character byte followed by
// its attribute. Cell (80, 25) is therefore at 24 * 160 + 79 * 2 = 3998, with its attribute at
// 3999.
std::uint8_t CharIn(const Screen& s, int column, int row) { return s[(row - 1) * 160 + (column - 1) * 2]; }
std::uint8_t AttrIn(const Screen& s, int column, int row) { return s[(row - 1) * 160 + (column - 1) * 2 + 1]; }

// 80 is the last count taken as it stands; 81 and 255 both fall back to a single character, while
// 0 gives an empty string.
TEST(RepeatChar, CountsAboveEightyGiveOneCharacter) {
  struct Case {
    std::uint8_t count;
    std::string expected;
  };
  const Case cases[] = {
      {0, ""}, {1, "x"}, {5, "xxxxx"}, {80, std::string(80, 'x')}, {81, "x"}, {255, "x"},
  };
  // The count is cast to int because a uint8_t would be streamed as a character instead of a
  // number.
  for (const Case& c : cases) EXPECT_EQ(RepeatChar(c.count, 'x').Str(), c.expected) << int(c.count);
}

// Where the cell (column, row) of the screen after a one-step scroll of the
// rectangle (10, 5) - (30, 12) came from; blank = a vacated cell, which
// keeps its colour but loses its character.
struct ScrollCase {
  std::uint8_t direction;
  // Works backwards from a destination cell to the cell it was filled from, so the test can walk
  // over the finished screen once.
  std::function<bool(int, int, int&, int&)> source;  // false: vacated
};

// With direction 0, row 5 must show what row 6 held and row 12 is vacated. Directions 1, 2 and 3
// do the same downwards, to the left and to the right.
TEST_F(ScreenTest, ScrollRegionMovesEachWayByOne) {
  constexpr int x1 = 10, y1 = 5, x2 = 30, y2 = 12;
  auto inside = [](int c, int r) { return c >= x1 && c <= x2 && r >= y1 && r <= y2; };
  const ScrollCase cases[] = {
      {0,
       [](int c, int r, int& sc, int& sr) {
         sc = c;
         sr = r + 1;
         return r != y2;
       }},
      {1,
       [](int c, int r, int& sc, int& sr) {
         sc = c;
         sr = r - 1;
         return r != y1;
       }},
      {2,
       [](int c, int r, int& sc, int& sr) {
         sc = c + 1;
         sr = r;
         return c != x2;
       }},
      {3,
       [](int c, int r, int& sc, int& sr) {
         sc = c - 1;
         sr = r;
         return c != x1;
       }},
  };
  for (const ScrollCase& sc : cases) {
    FillPattern();
    const Screen before = Snapshot();
    // A nonzero code is planted first, so that the 0 expected below can only come from
    // ScrollRegion clearing it.
    Session.LastWindowError = 7;
    ScrollRegion(sc.direction, x1, y1, x2, y2);
    EXPECT_EQ(Session.LastWindowError, 0);
    const Screen after = Snapshot();
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        int from_c = c, from_r = r;
        if (!inside(c, r)) {
          EXPECT_EQ(CharIn(after, c, r), CharIn(before, c, r));
          EXPECT_EQ(AttrIn(after, c, r), AttrIn(before, c, r));
        } else if (sc.source(c, r, from_c, from_r)) {
          EXPECT_EQ(CharIn(after, c, r), CharIn(before, from_c, from_r)) << int(sc.direction) << " " << c << "," << r;
          EXPECT_EQ(AttrIn(after, c, r), AttrIn(before, from_c, from_r)) << int(sc.direction) << " " << c << "," << r;
        } else {
          // Only the character is blanked in the vacated row or column; the attribute must still
          // be the one that stood there before.
          EXPECT_EQ(CharIn(after, c, r), ' ') << int(sc.direction) << " " << c << "," << r;
          EXPECT_EQ(AttrIn(after, c, r), AttrIn(before, c, r)) << int(sc.direction) << " " << c << "," << r;
        }
      }
    }
  }
}

TEST_F(ScreenTest, ScrollingTheTextAreaLeavesTheStatusRowsAlone) {
  FillPattern();
  const Screen before = Snapshot();
  ScrollRegion(0, 1, 1, 80, 23);
  const Screen after = Snapshot();
  for (int c = 1; c <= 80; ++c) {
    for (int r = 1; r <= 22; ++r) {
      // FillPattern stores the row number as the attribute, so after one step up row r must carry
      // r + 1, while vacated row 23 keeps 23.
      EXPECT_EQ(CharIn(after, c, r), CharIn(before, c, r + 1));
      EXPECT_EQ(AttrIn(after, c, r), r + 1);
    }
    EXPECT_EQ(CharIn(after, c, 23), ' ');
    EXPECT_EQ(AttrIn(after, c, 23), 23);
  }
  // Rows 24 and 25 begin at byte 23 * 160 = 3680 and must match to the last byte of the buffer.
  EXPECT_TRUE(std::equal(after.begin() + 23 * 160, after.end(), before.begin() + 23 * 160));
}

// Direction 4 is the first value past the four known ones. The screen stays as it was, yet the
// error code is still reset to 0.
TEST_F(ScreenTest, UnknownScrollDirectionChangesNothing) {
  FillPattern();
  const Screen before = Snapshot();
  Session.LastWindowError = 9;
  ScrollRegion(4, 1, 1, 80, 23);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Session.LastWindowError, 0);
}

TEST_F(ScreenTest, OverlappingCopyShiftsTheRectangleIntact) {
  FillPattern();
  const Screen before = Snapshot();
  // Source rows 5 to 10 land on rows 6 to 11. A plain top-down copy would overwrite row 6 before
  // reading it and repeat row 5 all the way down.
  CopyRegion(10, 5, 30, 10, 10, 6);  // one row down
  const Screen after = Snapshot();
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const bool target = c >= 10 && c <= 30 && r >= 6 && r <= 11;
      const int from_r = target ? r - 1 : r;
      EXPECT_EQ(CharIn(after, c, r), CharIn(before, c, from_r)) << c << "," << r;
      EXPECT_EQ(AttrIn(after, c, r), AttrIn(before, c, from_r)) << c << "," << r;
    }
  }
  // One column right, overlapping too.
  FillPattern();
  // The 79 cells from column 1 move to columns 2 to 80. Copying from left to right in place would
  // smear the 0x21 of column 1 along the row.
  CopyRegion(1, 1, 79, 1, 2, 1);
  EXPECT_EQ(CharAt(1, 1), 0x21);
  for (int c = 2; c <= 80; ++c) EXPECT_EQ(CharAt(c, 1), 0x20 + c - 1);
}

TEST_F(ScreenTest, SaveAndRestoreRoundTrip) {
  FillPattern();
  // Five columns by three rows at two bytes a cell make 30 bytes; the caller owns the buffer and
  // must size it this way.
  std::vector<std::uint8_t> buffer(5 * 3 * 2);
  SaveRegion(76, 1, 80, 3, buffer.data());
  EXPECT_EQ(buffer[0], 0x20 + 76);
  EXPECT_EQ(buffer[1], 1);
  EXPECT_EQ(buffer[10], 0x20 + 76);  // second row starts after five cells
  EXPECT_EQ(buffer[11], 2);
  // Restoring to another place of the same size shows that the buffer holds only cells, not the
  // position they were saved from.
  RestoreRegion(1, 20, 5, 22, buffer.data());
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 5; ++c) {
      EXPECT_EQ(CharAt(1 + c, 20 + r), 0x20 + 76 + c);
      EXPECT_EQ(AttrAt(1 + c, 20 + r), 1 + r);
    }
  }
  EXPECT_EQ(CharAt(6, 20), 0x20 + 6);
}

TEST_F(ScreenTest, FillBoxStopsAtColumnEighty) {
  FillPattern();
  // Column 81 of row 3 would be byte 480, which is also cell (1, 4). Without the stop at column 80
  // the fill would spill into the next row, hence the checks of column 1 in rows 4 and 5.
  FillBox(70, 3, 100, 4, 14, 1);
  for (int r : {3, 4}) {
    for (int c = 70; c <= 80; ++c) {
      EXPECT_EQ(CharAt(c, r), ' ');
      // The background goes in the high four bits and the foreground in the low four: 1 * 16 + 14
      // = 0x1E.
      EXPECT_EQ(AttrAt(c, r), 0x1E);
    }
    EXPECT_EQ(CharAt(69, r), 0x20 + 69);
  }
  EXPECT_EQ(CharAt(1, 4), 0x21);
  EXPECT_EQ(CharAt(1, 5), 0x21);
  EXPECT_EQ(AttrAt(1, 5), 5);
}

TEST_F(ScreenTest, BlankStatusRowsBox) {
  FillPattern();
  // Frame style 0 draws blanks, so border and interior together become an even bar, black on grey
  // (0x70).
  DrawBox(1, 24, 80, 25, 0, 7, 0);
  for (int r : {24, 25}) {
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(CharAt(c, r), ' ') << c << "," << r;
      EXPECT_EQ(AttrAt(c, r), 0x70) << c << "," << r;
    }
  }
  EXPECT_EQ(CharAt(1, 23), 0x21);
  EXPECT_EQ(AttrAt(80, 23), 23);
}

TEST_F(ScreenTest, DoubleLineFrameOfTheSysopBox) {
  FillPattern();
  // DrawFrame touches only the border cells, unlike DrawBox, which also clears the interior; the
  // pattern must survive inside and in column 80.
  DrawFrame(1, 2, 79, 14, 15, 0, 2);
  EXPECT_EQ(CharAt(1, 2), 0xC9);
  EXPECT_EQ(CharAt(79, 2), 0xBB);
  EXPECT_EQ(CharAt(1, 14), 0xC8);
  EXPECT_EQ(CharAt(79, 14), 0xBC);
  for (int c = 2; c <= 78; ++c) {
    EXPECT_EQ(CharAt(c, 2), 0xCD);
    EXPECT_EQ(CharAt(c, 14), 0xCD);
  }
  for (int r = 3; r <= 13; ++r) {
    EXPECT_EQ(CharAt(1, r), 0xBA);
    EXPECT_EQ(CharAt(79, r), 0xBA);
    EXPECT_EQ(AttrAt(1, r), 0x0F);
    EXPECT_EQ(CharAt(2, r), 0x20 + 2);  // inside untouched
    EXPECT_EQ(CharAt(78, r), 0x20 + 78);
    EXPECT_EQ(AttrAt(78, r), r);
  }
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(CharAt(80, r), 0x20 + 80);
  EXPECT_EQ(CharAt(1, 1), 0x21);
  EXPECT_EQ(CharAt(1, 15), 0x21);
}

TEST_F(ScreenTest, FrameStyles) {
  struct Case {
    // Styles 0 to 4 pick a set of border characters. In the other cases the style number itself is
    // the character for every border cell: 176 gives 0xB0 and 5 gives 0x05.
    std::uint16_t style;
    const char* chars;  // corners tl tr bl br, horizontal, vertical
  };
  const Case cases[] = {
      {0, "      "},
      {1, "\xDA\xBF\xC0\xD9\xC4\xB3"},
      {2, "\xC9\xBB\xC8\xBC\xCD\xBA"},
      {3, "\xD6\xB7\xD3\xBD\xC4\xBA"},
      {4, "\xD5\xB8\xD4\xBE\xCD\xB3"},
      {176, "\xB0\xB0\xB0\xB0\xB0\xB0"},
      {5, "\x05\x05\x05\x05\x05\x05"},
  };
  for (const Case& c : cases) {
    FillPattern();
    DrawFrame(10, 10, 14, 13, 1, 2, c.style);
    // Plain char may be signed, in which case 0xDA would read as a negative number and never equal
    // the uint8_t from the screen.
    const auto at = [](int i, const char* s) { return static_cast<std::uint8_t>(s[i]); };
    EXPECT_EQ(CharAt(10, 10), at(0, c.chars)) << c.style;
    EXPECT_EQ(CharAt(14, 10), at(1, c.chars)) << c.style;
    EXPECT_EQ(CharAt(10, 13), at(2, c.chars)) << c.style;
    EXPECT_EQ(CharAt(14, 13), at(3, c.chars)) << c.style;
    EXPECT_EQ(CharAt(12, 10), at(4, c.chars)) << c.style;
    EXPECT_EQ(CharAt(12, 13), at(4, c.chars)) << c.style;
    EXPECT_EQ(CharAt(10, 11), at(5, c.chars)) << c.style;
    EXPECT_EQ(CharAt(14, 12), at(5, c.chars)) << c.style;
    EXPECT_EQ(AttrAt(14, 12), 0x21) << c.style;
    EXPECT_EQ(CharAt(12, 11), 0x20 + 12) << c.style;
  }
}

// The box (left, top, right, bottom) whose double-line corners show.
struct Frame {
  // All zeros means that no corner was found, since real columns and rows start at 1.
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const Frame&) const = default;
};
// If a corner character occurs more than once, the last one in reading order wins. During growth
// each larger box blanks the corners of the one before, which leaves a single pair to find.
Frame VisibleFrame(const Screen& s) {
  Frame f;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (CharIn(s, c, r) == 0xC9) f.x1 = c, f.y1 = r;
      if (CharIn(s, c, r) == 0xBC) f.x2 = c, f.y2 = r;
    }
  }
  return f;
}
// Lets a failed comparison print the four coordinates instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Frame& f) {
  return o << "(" << f.x1 << "," << f.y1 << "," << f.x2 << "," << f.y2 << ")";
}

// Turns every pause into one stored frame. A picture drawn after the last pause is not in frames_
// and has to be read from the live screen.
class ExplodeTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    clock_.Install();
    clock_.on_wait = [this](int) { frames_.push_back(Snapshot()); };
  }
  FakeClock clock_{1994, 3, 1, 12, 0, 0};
  std::vector<Screen> frames_;
};

// The left edge goes from 39 to 2 in single steps, which makes 38 frames. Top and bottom stop at 2
// and 14 by the sixth frame while the sides go on. The full box from column 1 follows without a
// pause, so the waits add up to 380 ms.
TEST_F(ExplodeTest, SysopBoxGrowsFromTheCentreInThirtyEightFrames) {
  // Scribbled into the box at the last pause: the closing full box covers it.
  clock_.on_wait = [this](int) {
    frames_.push_back(Snapshot());
    WriteCells(40, 8, 0x4E, "scribble");
  };
  const Screen before = Snapshot();
  ExplodeBox(1, 2, 79, 14, 15, 0, 2);
  ASSERT_EQ(frames_.size(), 38u);
  EXPECT_EQ(VisibleFrame(frames_[0]), (Frame{39, 7, 42, 10}));
  EXPECT_EQ(VisibleFrame(frames_[1]), (Frame{38, 6, 43, 11}));  // a step of one column
  EXPECT_EQ(VisibleFrame(frames_[5]), (Frame{34, 2, 47, 14}));
  EXPECT_EQ(VisibleFrame(frames_[37]), (Frame{2, 2, 79, 14}));
  EXPECT_EQ(VisibleFrame(Snapshot()), (Frame{1, 2, 79, 14}));
  EXPECT_EQ(CharAt(40, 8), ' ');
  EXPECT_EQ(AttrAt(40, 8), 0x0F);
  EXPECT_EQ(CharAt(80, 2), CharIn(before, 80, 2));
  EXPECT_EQ(AttrAt(80, 2), AttrIn(before, 80, 2));
  EXPECT_EQ(clock_.SteadyMs(), 38 * 10);
}

// A box that is tall for its width widens by two columns a side per frame (39 to 37, 42 to 44)
// while top and bottom move by one row.
TEST_F(ExplodeTest, TallBoxGrowsTwoColumnsAFrame) {
  ExplodeBox(30, 1, 50, 25, 7, 1, 2);
  ASSERT_GE(frames_.size(), 2u);
  const Frame first = VisibleFrame(frames_[0]);
  const Frame second = VisibleFrame(frames_[1]);
  EXPECT_EQ(first, (Frame{39, 12, 42, 15}));
  EXPECT_EQ(second, (Frame{37, 11, 44, 16}));
  EXPECT_EQ(VisibleFrame(Snapshot()), (Frame{30, 1, 50, 25}));
}

// Three by three cells is smaller than the four by four box that growth starts from, so the first
// frame is already the full box.
TEST_F(ExplodeTest, TinyBoxIsDrawnWholeThenOnceMore) {
  clock_.on_wait = [this](int) {
    frames_.push_back(Snapshot());
    WriteCells(11, 11, 0x4E, "!");
  };
  ExplodeBox(10, 10, 12, 12, 14, 1, 2);
  ASSERT_EQ(frames_.size(), 1u);
  EXPECT_EQ(VisibleFrame(frames_[0]), (Frame{10, 10, 12, 12}));
  EXPECT_EQ(CharIn(frames_[0], 11, 11), ' ');
  EXPECT_EQ(CharAt(11, 11), ' ');  // drawn again after the pause
  EXPECT_EQ(AttrAt(11, 11), 0x1E);
}

// With a delay of 0 the clock is never asked to wait, so no frame is stored, but the finished box
// must still appear.
TEST_F(ExplodeTest, NoPauseBelowOne) {
  Session.ExplodeDelay = 0;
  ExplodeBox(1, 2, 79, 14, 15, 0, 2);
  EXPECT_TRUE(frames_.empty());
  EXPECT_EQ(VisibleFrame(Snapshot()), (Frame{1, 2, 79, 14}));
}

// On the sysop's terminal every frame is drawn before its pause.
TEST_F(ExplodeTest, EveryFrameReachesTheSysopsTerminal) {
  Pty pty;
  if (!pty.Ok()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  proc::ResetForTest();
  // The variable has to be set before OpenConsole, which then takes the pseudo-terminal as the
  // sysop's screen.
  setenv("QU_CONSOLE", pty.slave_path.c_str(), 1);
  console::OpenConsole();
  ASSERT_TRUE(console::IsDrawnTerminal());
  int undrawn = 0;
  clock_.on_wait = [&](int) {
    // A change still pending when the pause begins is a frame that the sysop would not have seen
    // during it.
    if (video::TakeChanged()) ++undrawn;
    char buffer[8192];
    while (true) {  // the terminal emulator reads what was drawn
      pollfd p{pty.master, POLLIN, 0};
      // Ends once nothing arrives within 1 ms. Draining at each pause keeps the terminal's buffer
      // from filling up, which could block the writer.
      if (::poll(&p, 1, 0) <= 0 || ::read(pty.master, buffer, sizeof buffer) <= 0) break;
    }
  };
  ExplodeBox(1, 2, 79, 14, 15, 0, 2);
  EXPECT_EQ(undrawn, 0);
  // Console and environment are put back so that later tests do not try to use this terminal,
  // which goes away with pty.
  console::ResetConsoleForTest();
  unsetenv("QU_CONSOLE");
}

// Gives the local console the write end of a pipe, so a test can compare exactly what was printed,
// and uses the fake clock so that the fatal pause takes no real time.
class WindowErrorTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_EQ(pipe(fds_), 0);
    console::ResetConsoleForTest(fds_[1]);
    proc::ResetForTest();
    clock_.Install();
  }
  void TearDown() override {
    console::ResetConsoleForTest(-1);
    close(fds_[0]);
    // Captured may already have closed the write end and marked it -1; closing it twice could hit
    // an unrelated descriptor that reused the number.
    if (fds_[1] >= 0) close(fds_[1]);
    ScreenTest::TearDown();
  }
  // Everything the local console was given, once the test is done with it.
  std::string Captured() {
    // Flush hands over pending output first. The write end must then be closed, because the read
    // loop ends only at end of file and would otherwise block. The console is detached after this,
    // so call it last.
    console::Flush();
    console::ResetConsoleForTest(-1);
    close(fds_[1]);
    fds_[1] = -1;
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }
  int fds_[2] = {-1, -1};
  FakeClock clock_{1994, 3, 1, 12, 0, 0};
};

TEST_F(WindowErrorTest, NotFatalOnlyRecordsTheCode) {
  WindowError(9);
  EXPECT_EQ(Session.LastWindowError, 9);
  EXPECT_EQ(Captured(), "");
  EXPECT_EQ(clock_.SteadyMs(), 0);
}

// Ending the process arrives here as a ProcessEnd exception, which lets one test go through
// several fatal codes. Codes 0, 12 and 42 have no text of their own and share the fallback.
TEST_F(WindowErrorTest, FatalReportsWaitsAndEnds) {
  struct Case {
    std::uint8_t code;
    std::string text;
  };
  const Case cases[] = {
      {9, "Insufficient memory for Screen Copy/Move"},
      {13, "Can only save 25 screen lines - check CONST SavedLines"},
      {42, "?) -- Utterly confused"},
      {1, "Max screens exceeded"},
      {11, "Visible screen must be active for Message operations"},
      {12, "?) -- Utterly confused"},
      {0, "?) -- Utterly confused"},
  };
  std::string expected;
  Session.WindowErrorsFatal = true;
  for (const Case& c : cases) {
    // Restarts the clock for each case, so that 5000 ms is the wait of this one report and not a
    // running total.
    clock_.Set(1994, 3, 1, 12, 0, 0);
    try {
      WindowError(c.code);
      ADD_FAILURE() << "the process goes on after window error " << int(c.code);
    } catch (const proc::ProcessEnd& end) {
      EXPECT_EQ(end.code, 0);
    }
    EXPECT_EQ(Session.LastWindowError, c.code);
    EXPECT_EQ(clock_.SteadyMs(), 5000);
    expected += "Fatal Error (Win -- " + c.text + "\r\n";
    proc::ResetForTest();
  }
  // The output is compared once for all cases, since Captured closes the pipe.
  EXPECT_EQ(Captured(), expected);
}

TEST_F(WindowErrorTest, FatalMessageIsOutBeforeThePause) {
  // The write end is still open during the pause, so a blocking read would hang once the pipe is
  // empty; now it fails and ends the loop.
  fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  std::string during_pause;
  clock_.on_wait = [this, &during_pause](int) {
    char buf[512];
    ssize_t n;
    while ((n = read(fds_[0], buf, sizeof buf)) > 0) during_pause.append(buf, static_cast<std::size_t>(n));
  };
  Session.WindowErrorsFatal = true;
  EXPECT_THROW(WindowError(9), proc::ProcessEnd);
  EXPECT_EQ(during_pause, "Fatal Error (Win -- Insufficient memory for Screen Copy/Move\r\n");
}

}  // namespace
