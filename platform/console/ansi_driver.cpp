/*
 * Each byte goes through a small state machine, and the result lands as character and attribute
 * pairs in the shared video buffer. Put sends a byte to the handler of the current state: ordinary
 * bytes act or print at once, while an escape sequence is gathered until its final byte, when
 * Dispatch carries it out. The state lives in the object between calls, so a sequence may be split
 * over several writes. Cursor fields count from 0 and stay inside the screen, which PutCell relies
 * on when it turns them into a buffer offset.
 */
#include "platform/console/ansi_driver.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/control_bytes.h"
#include "platform/video/ansi_colours.h"
#include "platform/video/video.h"

namespace console {
namespace {

constexpr int Cells = video::Columns * video::Rows;

}  // namespace

void AnsiDriver::Reset() {
  state_ = State::Normal;
  column_ = row_ = 0;
  saved_column_ = saved_row_ = 0;
  foreground_ = 7;
  background_ = 0;
  bold_ = blink_ = reverse_ = false;
  bells_ = 0;
  param_count_ = 0;
  params_[0] = -1;
  private_marker_ = intermediate_ = false;
  string_bytes_ = 0;
}

// Reverse swaps only the two colours; bold still brightens the foreground and blink still sets bit
// 7. With 7 on 0, bold and reverse, the result is 0 | 0x08 | 0x70 = 0x78.
std::uint8_t AnsiDriver::Attribute() const {
  const std::uint8_t fg = reverse_ ? background_ : foreground_;
  const std::uint8_t bg = reverse_ ? foreground_ : background_;
  return static_cast<std::uint8_t>(fg | (bold_ ? 0x08 : 0) | (bg << 4) | (blink_ ? 0x80 : 0));
}

void AnsiDriver::MoveTo(int column, int row) {
  column_ = std::clamp(column, 1, video::Columns) - 1;
  row_ = std::clamp(row, 1, video::Rows) - 1;
}

int AnsiDriver::TakeBells() {
  const int n = bells_;
  bells_ = 0;
  return n;
}

void AnsiDriver::Fill(int from_cell, int to_cell, std::uint8_t attribute) {
  std::uint8_t* cells = video::ScreenBuffer();
  // The range is cut to the screen, so no caller can make this write outside the buffer.
  for (int i = std::max(from_cell, 0); i < std::min(to_cell, Cells); ++i) {
    cells[i * 2] = 0x20;
    cells[i * 2 + 1] = attribute;
  }
  video::MarkChanged();
}

void AnsiDriver::ClearToEndOfLine(std::uint8_t attribute) {
  Fill(row_ * video::Columns + column_, (row_ + 1) * video::Columns, attribute);
}

void AnsiDriver::ClearScreen(std::uint8_t attribute) { Fill(0, Cells, attribute); }

void AnsiDriver::ScrollUp() {
  std::uint8_t* cells = video::ScreenBuffer();
  constexpr std::size_t Row = video::Columns * 2;
  // Source and target overlap, hence memmove. The last row keeps its old cells until the Fill
  // below blanks them in the current attribute.
  std::memmove(cells, cells + Row, video::BufferBytes - Row);
  Fill((video::Rows - 1) * video::Columns, Cells, Attribute());
}

void AnsiDriver::LineFeed() {
  if (row_ < video::Rows - 1) {
    ++row_;
  } else {
    ScrollUp();
  }
}

void AnsiDriver::PutCell(std::uint8_t byte) {
  std::uint8_t* cell = video::ScreenBuffer() + (row_ * video::Columns + column_) * 2;
  cell[0] = byte;
  cell[1] = Attribute();
  video::MarkChanged();
  // The wrap happens as soon as column 80 is filled, not at the next character, so a character at
  // row 25, column 80 scrolls the screen at once.
  if (++column_ == video::Columns) {
    column_ = 0;
    LineFeed();
  }
}

void AnsiDriver::Control(std::uint8_t byte) {
  switch (byte) {
    case control::Bell:
      ++bells_;
      break;
    case control::Backspace:
      if (column_ > 0) --column_;
      break;
    case control::Tab:
      // At least one blank is written: from column_ 8 the tab runs to 16. From 79 the wrap sets
      // column_ to 0, which ends the loop too.
      do {
        PutCell(0x20);
      } while (column_ % 8 != 0);
      break;
    case control::LineFeed:
      LineFeed();
      break;
    case control::FormFeed:
      ClearScreen(Attribute());
      column_ = row_ = 0;
      break;
    case control::CarriageReturn:
      column_ = 0;
      break;
    case control::Escape:
      state_ = State::Escape;
      break;
    default:
      PutCell(byte);  // the other control codes are glyphs on this screen
      break;
  }
}

void AnsiDriver::Put(std::uint8_t byte) {
  switch (state_) {
    case State::Normal:
      Control(byte);
      return;
    case State::Escape:
      Escape(byte);
      return;
    case State::EscapeIntermediate:
      // Further intermediates keep the state. The final byte is swallowed with the sequence, but a
      // byte outside 0x30-0x7E ends it and still acts as itself.
      if (byte >= 0x20 && byte <= 0x2F) return;
      state_ = State::Normal;
      if (byte < 0x30 || byte > 0x7E) Control(byte);
      return;
    case State::Csi:
      CsiByte(byte);
      return;
    case State::String:
    case State::StringEscape:
      StringByte(byte);
      return;
  }
}

void AnsiDriver::Escape(std::uint8_t byte) {
  if (byte == '[') {
    state_ = State::Csi;
    param_count_ = 0;
    // -1 marks a parameter that was not given, so Param can tell it from an explicit 0.
    params_[0] = -1;
    private_marker_ = intermediate_ = false;
  } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
    state_ = State::String;
    string_bytes_ = 0;
  } else if (byte >= 0x20 && byte <= 0x2F) {
    state_ = State::EscapeIntermediate;
  } else if (byte == control::Escape) {
    // A second ESC starts the sequence afresh.
  } else if (byte >= 0x30 && byte <= 0x7E) {
    state_ = State::Normal;  // a two-byte escape: swallowed
  } else {
    state_ = State::Normal;  // not an escape after all: the byte acts as itself
    Control(byte);
  }
}

void AnsiDriver::CsiByte(std::uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    int& p = params_[param_count_];
    // The first digit replaces the -1: "12" goes to 1, then 12. The cap keeps a long run of digits
    // from overflowing the int.
    p = std::min((p < 0 ? 0 : p) * 10 + (byte - '0'), 9999);
  } else if (byte == ';') {
    // Past the sixteenth parameter the index stays on the last slot, and each later number
    // replaces the one before it there.
    if (param_count_ < MaxParams - 1) ++param_count_;
    params_[param_count_] = -1;
  } else if (byte >= 0x3C && byte <= 0x3F) {
    private_marker_ = true;
  } else if (byte == ':' || (byte >= 0x20 && byte <= 0x2F)) {
    intermediate_ = true;
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::Normal;
    // A marked sequence is read to its final byte like any other, so none of it prints; only its
    // action is dropped.
    if (!private_marker_ && !intermediate_) Dispatch(byte);
  } else {
    state_ = State::Normal;
    Control(byte);
  }
}

void AnsiDriver::StringByte(std::uint8_t byte) {
  if (state_ == State::StringEscape) {
    if (byte == '\\') {
      state_ = State::Normal;  // the string terminator ESC backslash
    } else {
      // The state is set before the call because Escape leaves it alone on another ESC. After an
      // unfinished string, ESC [ therefore still opens a CSI sequence.
      state_ = State::Escape;  // the string ended; a new escape begins
      Escape(byte);
    }
    return;
  }
  if (byte == control::Bell || byte == control::Cancel || byte == control::CtrlZ) {
    state_ = State::Normal;  // BEL ends it; CAN and SUB cancel it
  } else if (byte == control::Escape) {
    state_ = State::StringEscape;
  } else if (++string_bytes_ > MaxStringBytes) {
    state_ = State::Normal;  // never terminated: stop swallowing output
  }
}

// The index is compared with param_count_ first, as slots beyond it may hold numbers from an
// earlier sequence.
int AnsiDriver::Param(int index, int fallback) const {
  if (index > param_count_ || params_[index] < 0) return fallback;
  return params_[index];
}

void AnsiDriver::SelectGraphicRendition() {
  for (int i = 0; i <= param_count_; ++i) {
    // A missing number counts as 0, so a bare ESC[m resets the colours and flags.
    const int p = Param(i, 0);
    if (p == 0) {
      foreground_ = 7;
      background_ = 0;
      bold_ = blink_ = reverse_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 5) {
      blink_ = true;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p >= 30 && p <= 37) {
      foreground_ = video::IbmColourOf(static_cast<std::uint8_t>(p - 30));
    } else if (p >= 40 && p <= 47) {
      background_ = video::IbmColourOf(static_cast<std::uint8_t>(p - 40));
    } else if (p == 38 || p == 48) {
      // An extended colour the screen does not have: skip its numbers.
      const int kind = Param(i + 1, -1);
      // 38;5;n skips two numbers and 38;2;r;g;b skips four. Otherwise the 5 in 38;5;1 would turn
      // on blink and the 1 bold.
      i += kind == 5 ? 2 : kind == 2 ? 4 : 0;
    }
  }
}

void AnsiDriver::Dispatch(std::uint8_t final_byte) {
  const int n = std::max(Param(0, 1), 1);  // a count of 0 counts as 1
  switch (final_byte) {
    case 'm':
      SelectGraphicRendition();
      break;
    case 'H':
    case 'f':
      // The sequence gives the row first, MoveTo takes the column first: ESC[5;10H becomes
      // MoveTo(10, 5), stored as column_ 9 and row_ 4.
      MoveTo(std::max(Param(1, 1), 1), std::max(Param(0, 1), 1));
      break;
    case 'A':
      row_ = std::max(row_ - n, 0);
      break;
    case 'B':
      row_ = std::min(row_ + n, video::Rows - 1);
      break;
    case 'C':
      column_ = std::min(column_ + n, video::Columns - 1);
      break;
    case 'D':
      column_ = std::max(column_ - n, 0);
      break;
    case 'J': {
      const int here = row_ * video::Columns + column_;
      switch (Param(0, 0)) {
        case 0:
          Fill(here, Cells, Attribute());
          break;
        case 1:
          // Fill excludes its end, so the + 1 brings in the cell under the cursor.
          Fill(0, here + 1, Attribute());
          break;
        case 2:
          Fill(0, Cells, Attribute());
          column_ = row_ = 0;
          break;
        default:
          break;
      }
      break;
    }
    case 'K': {
      const int start = row_ * video::Columns;
      switch (Param(0, 0)) {
        case 0:
          Fill(start + column_, start + video::Columns, Attribute());
          break;
        case 1:
          Fill(start, start + column_ + 1, Attribute());
          break;
        case 2:
          Fill(start, start + video::Columns, Attribute());
          break;
        default:
          break;
      }
      break;
    }
    case 's':
      saved_column_ = column_;
      saved_row_ = row_;
      break;
    case 'u':
      column_ = saved_column_;
      row_ = saved_row_;
      break;
    default:
      break;  // unknown: swallowed
  }
}

}  // namespace console
