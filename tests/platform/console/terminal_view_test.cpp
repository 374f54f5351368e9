// Drawing the screen buffer on a terminal: glyphs, colours, and only what
// changed.
#include "platform/console/terminal_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dos/cp437.h"

namespace {

struct Cells {
  std::uint8_t bytes[video::BufferBytes];
  Cells() {
    for (std::size_t i = 0; i < sizeof bytes; i += 2) {
      bytes[i] = ' ';
      bytes[i + 1] = 0x07;
    }
  }
  void Put(int column, int row, std::uint8_t c, std::uint8_t a = 0x07) {
    bytes[((row - 1) * 80 + column - 1) * 2] = c;
    bytes[((row - 1) * 80 + column - 1) * 2 + 1] = a;
  }
};

// The view's own sequences taken out: what remains is what the terminal
// shows as text.
std::string Shown(const std::string& out) {
  std::string shown;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      i += 2;
      while (i < out.size() && ((out[i] >= '0' && out[i] <= '9') || out[i] == ';' || out[i] == '?')) ++i;
      continue;  // i is on the final letter
    }
    shown += out[i];
  }
  return shown;
}

// True when `out` puts the cursor at (column, row) and then, after any
// colour, draws `c` there.
bool DrawsAt(const std::string& out, int row, int column, char c) {
  const std::string to = "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  for (std::size_t at = out.find(to); at != std::string::npos; at = out.find(to, at + 1)) {
    std::size_t i = at + to.size();
    while (i + 1 < out.size() && out[i] == '\x1b' && out[i + 1] == '[' && out.find('m', i) != std::string::npos &&
           out.find('m', i) < out.find('H', i)) {
      i = out.find('m', i) + 1;
    }
    if (i < out.size() && out[i] == c) return true;
  }
  return false;
}

TEST(Cp437, TableMapsEveryByte) {
  EXPECT_EQ(cp437::ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(cp437::ToUnicode(0x1B), U'\u2190');
  EXPECT_EQ(cp437::ToUnicode(0x41), U'A');
  EXPECT_EQ(cp437::ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(cp437::ToUnicode(0x81), U'\u00FC');
  EXPECT_EQ(cp437::ToUnicode(0xB3), U'\u2502');
  EXPECT_EQ(cp437::ToUnicode(0xC9), U'\u2554');
  EXPECT_EQ(cp437::ToUnicode(0xE1), U'\u00DF');
  EXPECT_EQ(cp437::ToUnicode(0xFE), U'\u25A0');
  EXPECT_EQ(cp437::ToUnicode(0xFF), U'\u00A0');
  // Every byte but 00h (a blank) has its own code point, and comes back.
  for (int b = 1; b < 256; ++b) EXPECT_EQ(cp437::FromUnicode(cp437::ToUnicode(static_cast<std::uint8_t>(b))), b);
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(cp437::FromUtf8(cp437::ToUtf8(all)), all);
  EXPECT_EQ(cp437::ToUtf8("\xFE Fossil"), "\u25A0 Fossil");
  EXPECT_EQ(cp437::FromUtf8("\xff\xe2\x82"), "???");
}

TEST(TerminalView, DrawsCodePage437AsUtf8) {
  Cells cells;
  cells.Put(1, 1, 0x01);
  cells.Put(2, 1, 0xC9);
  cells.Put(3, 1, 0xCD);
  cells.Put(4, 1, 'A');
  cells.Put(5, 1, 0x1B);
  cells.Put(6, 1, 0x00);
  console::TerminalView view(true);
  std::string out;
  view.Render(cells.bytes, 1, 1, 0, out);
  const std::string shown = Shown(out);
  EXPECT_EQ(shown.substr(0, std::strlen("\u263A\u2554\u2550A\u2190 ")), "\u263A\u2554\u2550A\u2190 ");
}

TEST(TerminalView, WithoutUtf8OnlyPrintableAsciiIsSent) {
  Cells cells;
  cells.Put(1, 1, 0x01);
  cells.Put(2, 1, 'h');
  cells.Put(3, 1, 0xFE);
  cells.Put(4, 1, '~');
  cells.Put(5, 1, 0x7F);
  cells.Put(6, 1, 0x00);
  console::TerminalView view(false);
  std::string out;
  view.Render(cells.bytes, 1, 1, 0, out);
  EXPECT_EQ(Shown(out).substr(0, 6), "?h?~? ");
}

TEST(TerminalView, NoCellByteReachesTheTerminalRaw) {
  Cells cells;
  for (int i = 0; i < 256; ++i)
    cells.Put(i % 80 + 1, i / 80 + 1, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i));
  for (bool utf8 : {true, false}) {
    console::TerminalView view(utf8);
    std::string out;
    view.Render(cells.bytes, 1, 1, 0, out);
    for (char c : Shown(out)) {
      const auto b = static_cast<unsigned char>(c);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << int{b} << (utf8 ? " utf8" : " ascii");
      if (!utf8) {
        EXPECT_LT(b, 0x7F);
      }
    }
  }
}

TEST(TerminalView, AttributesBecomeColours) {
  struct {
    std::uint8_t attribute;
    const char* sequence;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"}, {0x0F, "\x1b[0;97;40m"},   {0x1E, "\x1b[0;93;44m"},
      {0x70, "\x1b[0;30;47m"}, {0x8C, "\x1b[0;91;40;5m"}, {0x4B, "\x1b[0;96;41m"},
  };
  for (const auto& c : cases) {
    Cells cells;
    cells.Put(1, 1, 'x', c.attribute);
    console::TerminalView view;
    std::string out;
    view.Render(cells.bytes, 1, 1, 0, out);
    EXPECT_NE(out.find(std::string(c.sequence) + "x"), std::string::npos) << testing::PrintToString(out.substr(0, 80));
  }
}

TEST(TerminalView, SendsOnlyWhatChanged) {
  Cells cells;
  console::TerminalView view;
  std::string out;
  view.Render(cells.bytes, 1, 1, 0, out);
  EXPECT_GT(out.size(), 2000u);  // the first render draws every cell

  out.clear();
  view.Render(cells.bytes, 1, 1, 0, out);
  EXPECT_EQ(out, "");

  cells.Put(5, 3, 'X');
  cells.Put(6, 3, 'Y', 0x1F);
  out.clear();
  view.Render(cells.bytes, 7, 3, 0, out);
  EXPECT_EQ(out, "\x1b[?25l\x1b[3;5HX\x1b[0;97;44mY\x1b[3;7H\x1b[?25h");

  out.clear();
  view.Render(cells.bytes, 1, 10, 2, out);
  EXPECT_EQ(out, "\x1b[10;1H\a\a");
}

TEST(TerminalView, ASmallerTerminalGetsWhatFits) {
  Cells cells;
  cells.Put(80, 1, 'E');
  cells.Put(1, 25, 'B');
  console::TerminalView view;
  view.SetSize(40, 10);
  std::string out;
  view.Render(cells.bytes, 80, 25, 0, out);
  // The ten rows down to the cursor's, cut to forty columns: the B of row
  // 25 is there, the E of column 80 is not.
  EXPECT_EQ(Shown(out).find('E'), std::string::npos);
  EXPECT_NE(Shown(out).find('B'), std::string::npos);
  EXPECT_TRUE(DrawsAt(out, 10, 1, 'B'));
  EXPECT_NE(out.find("\x1b[10;40H"), std::string::npos);  // the cursor, kept on the terminal

  view.SetSize(80, 25);  // grown: everything is drawn again
  out.clear();
  view.Render(cells.bytes, 1, 1, 0, out);
  EXPECT_NE(Shown(out).find('E'), std::string::npos);
  EXPECT_NE(Shown(out).find('B'), std::string::npos);
}

// Each row of the screen marked with its number in column 1 (A for row 1).
Cells RowMarks() {
  Cells cells;
  for (int row = 1; row <= 25; ++row) cells.Put(1, row, static_cast<std::uint8_t>('A' + row - 1));
  return cells;
}

TEST(TerminalView, A24RowTerminalFollowsTheCursor) {
  console::PinBottomRows(0);
  Cells cells = RowMarks();
  console::TerminalView view;
  view.SetSize(80, 24);
  std::string out;
  view.Render(cells.bytes, 1, 3, 0, out);  // rows 1-24 while the cursor is high
  EXPECT_TRUE(DrawsAt(out, 1, 1, 'A'));
  EXPECT_EQ(Shown(out).find('Y'), std::string::npos);

  out.clear();
  view.Render(cells.bytes, 5, 25, 0, out);  // the cursor on row 25: rows 2-25
  EXPECT_TRUE(DrawsAt(out, 1, 1, 'B'));
  EXPECT_TRUE(DrawsAt(out, 24, 1, 'Y'));
  EXPECT_NE(out.find("\x1b[24;5H"), std::string::npos);

  out.clear();
  view.Render(cells.bytes, 1, 10, 0, out);  // back up inside the window: nothing moves
  EXPECT_EQ(out, "\x1b[9;1H");
}

TEST(TerminalView, PinnedRowsStayInTheTerminalsLastRows) {
  Cells cells = RowMarks();
  console::PinBottomRows(2);
  struct {
    int rows, cursor_row;
    char first;             // on terminal row 1
    int above;              // the last terminal row above the pinned ones
    char last;              // on that row
    const char* cursor_at;  // where the cursor is put
  } cases[] = {
      {24, 23, 'B', 22, 'W', "\x1b[22;1H"},
      {24, 5, 'A', 22, 'V', "\x1b[5;1H"},
      {10, 23, 'P', 8, 'W', "\x1b[8;1H"},
  };
  for (const auto& c : cases) {
    console::TerminalView view;
    view.SetSize(80, c.rows);
    std::string out;
    view.Render(cells.bytes, 1, c.cursor_row, 0, out);
    EXPECT_TRUE(DrawsAt(out, 1, 1, c.first)) << c.rows << " " << c.cursor_row;
    EXPECT_TRUE(DrawsAt(out, c.above, 1, c.last)) << c.rows << " " << c.cursor_row;
    EXPECT_TRUE(DrawsAt(out, c.rows - 1, 1, 'X')) << c.rows;
    EXPECT_TRUE(DrawsAt(out, c.rows, 1, 'Y')) << c.rows;
    EXPECT_TRUE(out.ends_with(std::string(c.cursor_at) + "\x1b[?25h")) << c.rows << " " << c.cursor_row;
  }
  // A full-size terminal is not changed by the pinning.
  console::TerminalView view;
  std::string out;
  view.Render(cells.bytes, 1, 23, 0, out);
  EXPECT_TRUE(DrawsAt(out, 24, 1, 'X'));
  console::PinBottomRows(0);
}

TEST(TerminalView, TheFinalFrameIsLeftAsPlainLines) {
  Cells cells;
  const std::string exit_line = " \xFE Normal Exit";
  for (std::size_t i = 0; i < exit_line.size(); ++i) cells.Put(static_cast<int>(i) + 1, 3, exit_line[i]);
  cells.Put(1, 1, 'T', 0x0E);
  console::TerminalView view;
  std::string out;
  view.AppendFinalFrame(cells.bytes, 1, 4, out);
  EXPECT_EQ(Shown(out), "T\r\n\r\n \u25A0 Normal Exit\r\n");  // cursor below, on row 4
  EXPECT_NE(out.find("\x1b[0;93;40mT\x1b[0m"), std::string::npos);

  // A status line on rows 24-25 is part of the last screen; a cursor in the
  // middle of a line keeps that line.
  for (int column = 1; column <= 80; ++column) cells.Put(column, 25, ' ', 0x70);
  out.clear();
  view.AppendFinalFrame(cells.bytes, 1, 4, out);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 25);
  Cells empty;
  out.clear();
  view.AppendFinalFrame(empty.bytes, 7, 2, out);
  EXPECT_EQ(Shown(out), "\r\n\r\n");

  // Every cell byte left behind as a glyph, never as itself.
  Cells all;
  for (int i = 0; i < 256; ++i) all.Put(i % 80 + 1, i / 80 + 1, static_cast<std::uint8_t>(i), 0x07);
  for (bool utf8 : {true, false}) {
    console::TerminalView plain(utf8);
    out.clear();
    plain.AppendFinalFrame(all.bytes, 1, 1, out);
    for (char c : Shown(out)) {
      const auto b = static_cast<unsigned char>(c);
      EXPECT_TRUE((b >= 0x20 && b != 0x7F) || b == '\r' || b == '\n') << "byte " << int{b};
    }
  }
}

}  // namespace
