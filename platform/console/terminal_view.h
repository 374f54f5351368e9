// The sysop's view of the screen buffer on a terminal.
//
// The view keeps a copy of what the terminal shows and, at each render,
// sends only the cells that differ, followed by the cursor. It emits only
// its own sequences (cursor position, colour, cursor hide and show) and the
// cells' glyphs: code page 437 as UTF-8 when the terminal takes UTF-8,
// otherwise the printable ASCII bytes 20h-7Eh as themselves and '?' for
// every other cell byte (00h shows as a blank either way). Attribute bits
// 0-3 become the foreground (8-15 in the bright colours 90-97), bits 4-6
// the background (40-47) and bit 7 blinking (5).
//
// A terminal with fewer rows than the screen shows a window of it that
// follows the cursor; the rows pinned at the bottom of the screen (the
// status line) stay in the terminal's last rows. A wider or taller
// terminal shows the screen at its top left.
#pragma once

#include <cstdint>
#include <string>

#include "platform/video/video.h"

namespace console {

// The number of rows at the bottom of the screen (0, or 2 while the status
// line is on) that a terminal shorter than the screen always shows in its
// own last rows. Read by every view at its next render.
void PinBottomRows(int rows);
int PinnedBottomRows();

class TerminalView {
 public:
  explicit TerminalView(bool utf8 = true) : utf8_(utf8) {}

  void SetUtf8(bool utf8);
  // The terminal's size in columns and rows; cells beyond it are not drawn.
  // A change of size draws everything anew.
  void SetSize(int columns, int rows);
  // The terminal's content is unknown: the next render clears it and draws
  // every cell.
  void Invalidate();

  // Appends to `out` what brings the terminal up to date with the cells
  // (video::BufferBytes bytes) and the cursor (from 1), and a BEL for each
  // of `bells`.
  void Render(const std::uint8_t* cells, int cursor_column, int cursor_row, int bells, std::string& out);

  // Appends the cells as plain lines for the terminal's normal screen, so
  // that the door's last screen stays visible after the end: the rows down
  // to the last one that holds something (or the cursor), each cut to the
  // terminal's width, trailing blanks dropped, in their colours; the cursor
  // ends at the start of the line below.
  void AppendFinalFrame(const std::uint8_t* cells, int cursor_column, int cursor_row, std::string& out) const;

  // What the terminal is put into and out of around the door's run: the
  // alternate screen, and back with the colours reset and the cursor shown.
  static const char* EnterSequence();
  static const char* LeaveSequence();

 private:
  void AppendGlyph(std::string& out, std::uint8_t byte) const;

  bool utf8_;
  bool valid_ = false;
  int columns_ = video::Columns, rows_ = video::Rows;
  std::uint8_t shown_[video::BufferBytes] = {};
  int shown_attribute_ = -1;  // the terminal's colour, -1 unknown
  int cursor_column_ = 0, cursor_row_ = 0;
  int top_ = 0;  // the first screen row a short terminal shows, from 0
};

// At the normal end: the screen buffer's last frame, as the view draws it,
// is left on the terminal `fd` once it is back on its normal screen.
void LeaveFinalFrame(const TerminalView& view, int fd, int cursor_column, int cursor_row);

}  // namespace console
