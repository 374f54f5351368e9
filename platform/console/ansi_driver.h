// The console ANSI driver: turns the bytes written to standard output into
// cells of the screen buffer (platform/video), with a cursor, as the DOS
// console's ANSI driver did.
//
// Understood:
//   ESC[...m      SGR 0 (light grey on black), 1 (bright foreground), 5
//                 (blink, attribute bit 7), 7 (reverse: foreground and
//                 background swap), 30-37 foreground, 40-47 background;
//                 other numbers are ignored (38 and 48 with their colour)
//   ESC[2J        clear the screen, cursor to the top left (0J and 1J clear
//                 to the end and from the start of the screen)
//   ESC[K         clear to the end of the line (1K, 2K: from the start, all)
//   ESC[r;cH / f  cursor to row r, column c (missing or 0 counts as 1)
//   ESC[nA/B/C/D  cursor up, down, forward, back, stopping at the edge
//   ESC[s / ESC[u save and restore the cursor position
//   CR, LF, BS (left, no erase), BEL (a beep for the view), FF (clear the
//   screen), TAB (blanks to the next column that is a multiple of 8).
// Every other byte, the control range included, is a character of code
// page 437 written at the cursor; the cursor moves on, wrapping after
// column 80 and scrolling the screen up one row below row 25.
//
// Any other escape sequence is swallowed whole and never shows: other CSI
// finals, CSI with a private marker (ESC[?25l, ESC[=7h) or intermediates,
// two-byte escapes (ESC 7, ESC c), escapes with intermediates (ESC ( B), and
// the string controls ESC ] ... (BEL or ESC \), ESC P, ESC X, ESC ^, ESC _.
// A control code inside a CSI ends the sequence and then acts as itself.
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

class AnsiDriver {
 public:
  AnsiDriver() { Reset(); }
  // Cursor at 1,1, attribute light grey on black, no sequence under way.
  // The screen buffer is left as it is.
  void Reset();

  void Put(std::uint8_t byte);
  void Put(std::string_view bytes) {
    for (char c : bytes) Put(static_cast<std::uint8_t>(c));
  }

  // The cursor, counted from 1.
  int Column() const { return column_ + 1; }
  int Row() const { return row_ + 1; }
  // Cursor to column, row (from 1), kept inside the screen.
  void MoveTo(int column, int row);

  // The attribute the driver writes characters with.
  std::uint8_t Attribute() const;

  // Erasing in a given attribute: the cursor's row from the cursor to its
  // end, and the whole screen (the cursor does not move).
  void ClearToEndOfLine(std::uint8_t attribute);
  void ClearScreen(std::uint8_t attribute);

  // Bells written since the last call.
  int TakeBells();

 private:
  enum class State { Normal, Escape, EscapeIntermediate, Csi, String, StringEscape };

  void Control(std::uint8_t byte);
  void PutCell(std::uint8_t byte);
  void LineFeed();
  void ScrollUp();
  void Fill(int from_cell, int to_cell, std::uint8_t attribute);  // [from, to)
  void Escape(std::uint8_t byte);
  void CsiByte(std::uint8_t byte);
  void StringByte(std::uint8_t byte);
  void Dispatch(std::uint8_t final_byte);
  void SelectGraphicRendition();
  int Param(int index, int fallback) const;

  State state_ = State::Normal;
  int column_ = 0, row_ = 0;  // from 0
  int saved_column_ = 0, saved_row_ = 0;
  std::uint8_t foreground_ = 7, background_ = 0;  // IBM colour numbers 0-7
  bool bold_ = false, blink_ = false, reverse_ = false;
  int bells_ = 0;

  static constexpr int MaxParams = 16;
  static constexpr int MaxStringBytes = 512;
  int params_[MaxParams] = {};
  int param_count_ = 0;
  bool private_marker_ = false;
  bool intermediate_ = false;
  int string_bytes_ = 0;
};

}  // namespace console
