#include "platform/console/terminal_view.h"

#include <algorithm>

#include "platform/console/cp437.h"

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

}  // namespace

const char* TerminalView::EnterSequence() { return "\x1b[?1049h"; }
const char* TerminalView::LeaveSequence() { return "\x1b[0m\x1b[?25h\x1b[?1049l"; }

void TerminalView::SetUtf8(bool utf8) {
  if (utf8 != utf8_) valid_ = false;
  utf8_ = utf8;
}

void TerminalView::SetSize(int columns, int rows) {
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

void TerminalView::Render(const std::uint8_t* cells, int cursor_column, int cursor_row, int bells,
                          std::string& out) {
  const bool full = !valid_;
  if (full) {
    out += "\x1b[0m\x1b[2J";
    shown_attribute_ = -1;
  }
  bool hidden = false;
  int at_column = -1, at_row = -1;  // where the terminal's cursor is, -1 unknown
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      const std::size_t i = static_cast<std::size_t>(row * video::Columns + column) * 2;
      if (!full && shown_[i] == cells[i] && shown_[i + 1] == cells[i + 1]) continue;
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
      shown_[i] = cells[i];
      shown_[i + 1] = cells[i + 1];
      at_row = row;
      // After the last column the terminal may wait to wrap: position anew.
      at_column = column + 1 < columns_ ? column + 1 : -1;
    }
  }
  const int column = std::clamp(cursor_column, 1, columns_) - 1;
  const int row = std::clamp(cursor_row, 1, rows_) - 1;
  if (hidden || full || column != cursor_column_ || row != cursor_row_) {
    AppendCursorTo(out, column, row);
    cursor_column_ = column;
    cursor_row_ = row;
  }
  if (hidden) out += "\x1b[?25h";
  for (int i = 0; i < bells; ++i) out += '\a';
  valid_ = true;
}

}  // namespace console
