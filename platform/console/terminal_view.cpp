/*
 * Turns the 80 x 25 cell buffer into escape sequences, sending only cells that differ from what
 * the terminal already shows. Render compares with shown_, which counts only while valid_ is set;
 * a new size, a new character set or Invalidate clears the flag, and the next Render redraws
 * everything. On a terminal with fewer than 25 rows, a window follows the cursor above the pinned
 * rows. AppendFinalFrame prints the buffer as ordinary lines instead, which LeaveFinalFrame hands
 * over for the moment the alternate screen is left.
 */
#include "platform/console/terminal_view.h"

#include <algorithm>
#include <utility>

#include "platform/console/terminal_modes.h"
#include "platform/dos/cp437.h"

namespace console {
namespace {

// IBM colour number 0-7 to the ANSI colour digit.
constexpr char AnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

void AppendNumber(std::string& out, int n) {
  if (n >= 10) AppendNumber(out, n / 10);
  out += static_cast<char>('0' + n % 10);
}

void AppendCursorTo(std::string& out, int column, int row) {  // from 0
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, column + 1);
  out += 'H';
}

// Attribute 9Eh, for example, gives ESC[0;93;44;5m: bright yellow on blue, blinking. The leading 0
// drops the previous cell's blink, which nothing else would turn off.
void AppendColour(std::string& out, std::uint8_t attribute) {
  const int fg = attribute & 0x0F;
  out += "\x1b[0;";
  out += fg >= 8 ? '9' : '3';
  out += AnsiDigit[fg & 7];
  out += ";4";
  out += AnsiDigit[(attribute >> 4) & 7];
  if (attribute & 0x80) out += ";5";
  out += 'm';
}

int pinned_bottom_rows = 0;

}  // namespace

void PinBottomRows(int rows) {
  // The rows shown change although no cell does.
  if (rows != pinned_bottom_rows) video::MarkChanged();
  pinned_bottom_rows = rows;
}
int PinnedBottomRows() { return pinned_bottom_rows; }

const char* TerminalView::EnterSequence() { return "\x1b[?1049h"; }
// Also written from the fatal signal handler, possibly in the middle of a Render, so it resets the
// colour and shows the cursor again itself.
const char* TerminalView::LeaveSequence() { return "\x1b[0m\x1b[?25h\x1b[?1049l"; }

void TerminalView::SetUtf8(bool utf8) {
  if (utf8 != utf8_) valid_ = false;
  utf8_ = utf8;
}

void TerminalView::SetSize(int columns, int rows) {
  // A size of 0 counts as the full 80 x 25. The upper limit keeps Render's indexes inside source
  // and shown_.
  columns = columns > 0 ? std::min(columns, video::Columns) : video::Columns;
  rows = rows > 0 ? std::min(rows, video::Rows) : video::Rows;
  if (columns != columns_ || rows != rows_) valid_ = false;
  columns_ = columns;
  rows_ = rows;
}

void TerminalView::Invalidate() { valid_ = false; }

void TerminalView::AppendGlyph(std::string& out, std::uint8_t byte) const {
  if (byte == 0x00) {
    out += ' ';
  } else if (utf8_) {
    cp437::AppendGlyph(out, byte);
  } else {
    out += (byte >= 0x20 && byte <= 0x7E) ? static_cast<char>(byte) : '?';
  }
}

void TerminalView::Render(const std::uint8_t* cells, int cursor_column, int cursor_row, int bells, std::string& out) {
  const bool full = !valid_;
  if (full) {
    out += "\x1b[0m\x1b[2J";
    // No attribute byte equals -1, so the first cell drawn sends its colour.
    shown_attribute_ = -1;
  }

  // Which screen row each terminal row shows: all of them in order on a
  // terminal of 25 rows or more; otherwise a window over the rows above the
  // pinned ones that keeps the cursor in sight, and the pinned rows last.
  int source[video::Rows];
  const int cursor = std::clamp(cursor_row, 1, video::Rows) - 1;
  int terminal_cursor = std::min(cursor, rows_ - 1);
  if (rows_ >= video::Rows) {
    for (int row = 0; row < video::Rows; ++row) source[row] = row;
    terminal_cursor = cursor;
  } else {
    int pinned = std::clamp(pinned_bottom_rows, 0, video::Rows);
    if (pinned >= rows_) pinned = 0;  // no room for a window above them
    const int window = rows_ - pinned;
    const int area = video::Rows - pinned;  // the rows the window moves over
    // With 24 terminal rows and 1 pinned, window is 23 and area 24. A cursor on row 24 (index 23)
    // moves top_ from 0 to 1: the terminal shows rows 2-24, then row 25, and its cursor is at
    // index 22.
    const int followed = std::min(cursor, area - 1);
    if (followed < top_) top_ = followed;
    if (followed >= top_ + window) top_ = followed - window + 1;
    top_ = std::clamp(top_, 0, area - window);
    for (int row = 0; row < window; ++row) source[row] = top_ + row;
    for (int row = 0; row < pinned; ++row) source[window + row] = area + row;
    terminal_cursor = cursor < area ? cursor - top_ : window + (cursor - area);
  }

  bool hidden = false;
  int at_column = -1, at_row = -1;  // where the terminal's cursor is, -1 unknown
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      const std::size_t i = static_cast<std::size_t>(source[row] * video::Columns + column) * 2;
      // shown_ is indexed by terminal position, not by buffer row, so cells that differ after the
      // window moves are redrawn.
      const std::size_t t = static_cast<std::size_t>(row * video::Columns + column) * 2;
      if (!full && shown_[t] == cells[i] && shown_[t + 1] == cells[i + 1]) continue;
      // The cursor is hidden only once a changed cell is found, so an unchanged screen adds
      // nothing here.
      if (!hidden) {
        out += "\x1b[?25l";
        hidden = true;
      }
      if (at_row != row || at_column != column) AppendCursorTo(out, column, row);
      if (shown_attribute_ != cells[i + 1]) {
        AppendColour(out, cells[i + 1]);
        shown_attribute_ = cells[i + 1];
      }
      AppendGlyph(out, cells[i]);
      shown_[t] = cells[i];
      shown_[t + 1] = cells[i + 1];
      at_row = row;
      // After the last column the terminal may wait to wrap: position anew.
      at_column = column + 1 < columns_ ? column + 1 : -1;
    }
  }
  const int column = std::clamp(cursor_column, 1, columns_) - 1;
  const int row = std::clamp(terminal_cursor, 0, rows_ - 1);
  // Drawing moves the terminal's cursor, so it is placed again even if its target is the same.
  if (hidden || full || column != cursor_column_ || row != cursor_row_) {
    AppendCursorTo(out, column, row);
    cursor_column_ = column;
    cursor_row_ = row;
  }
  if (hidden) out += "\x1b[?25h";
  for (int i = 0; i < bells; ++i) out += '\a';
  valid_ = true;
}

void TerminalView::AppendFinalFrame(const std::uint8_t* cells, int cursor_column, int cursor_row,
                                    std::string& out) const {
  // A cell that shows nothing: a blank or 00h on a black background.
  auto empty = [cells](int row, int column) {
    const std::size_t i = static_cast<std::size_t>(row * video::Columns + column) * 2;
    // The mask includes the blink bit, so a blinking blank counts as content. The foreground
    // colour is ignored.
    return (cells[i] == ' ' || cells[i] == 0x00) && (cells[i + 1] & 0xF0) == 0;
  };
  int last_row = -1;
  for (int row = 0; row < video::Rows; ++row) {
    for (int column = 0; column < video::Columns; ++column) {
      if (!empty(row, column)) last_row = row;
    }
  }
  // A cursor inside a line keeps that line (a prompt ends in a blank).
  if (cursor_column > 1) last_row = std::max(last_row, std::clamp(cursor_row, 1, video::Rows) - 1);

  int attribute = -1;
  for (int row = 0; row <= last_row; ++row) {
    // Trailing empty cells are cut, and cells beyond the terminal's width are left out.
    int end = columns_;
    while (end > 0 && empty(row, end - 1)) --end;
    for (int column = 0; column < end; ++column) {
      const std::size_t i = static_cast<std::size_t>(row * video::Columns + column) * 2;
      if (attribute != cells[i + 1]) {
        AppendColour(out, cells[i + 1]);
        attribute = cells[i + 1];
      }
      AppendGlyph(out, cells[i]);
    }
    // Reset before the line break, so that a coloured background does not spread into the next
    // line.
    if (attribute != -1) out += "\x1b[0m";
    attribute = -1;
    // The carriage return is needed: RestoreAll writes this text before it puts the settings back,
    // while raw mode still has output processing off.
    out += "\r\n";
  }
}

// Call it before Detach, whose RestoreAll writes the text, and only if fd is the descriptor the
// alternate screen was entered on.
void LeaveFinalFrame(const TerminalView& view, int fd, int cursor_column, int cursor_row) {
  std::string frame;
  view.AppendFinalFrame(video::ScreenBuffer(), cursor_column, cursor_row, frame);
  terminal::SetClosingText(fd, std::move(frame));
}

}  // namespace console
