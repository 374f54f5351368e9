/*
 * Carries the door's text, colours and cursor moves to the caller's line and to the local screen.
 * Most text goes through PutString, which runs the session watch, sends a colour sequence only on
 * a change, and then writes to each side the session's switches allow. The current colour in
 * Session is the shared state: writers meant for the local screen alone borrow another colour and
 * must put the recorded one back. Local console failures are remembered rather than raised, so
 * output to the caller carries on.
 */
#include "kit/terminal/output.h"

#include <string>

#include "kit/common/colours.h"
#include "kit/common/fixed_text.h"
#include "kit/screen/regions.h"
#include "kit/session/session_state.h"
#include "kit/terminal/fossil_port.h"
#include "kit/terminal/input.h"
#include "platform/console/bios_console.h"
#include "platform/console/console.h"
#include "platform/console/terminal_view.h"
#include "platform/dos/control_bytes.h"
#include "platform/dos/errors.h"
#include "platform/process/termination.h"
#include "platform/video/ansi_colours.h"
#include "platform/wiring/wiring.h"

namespace {

constexpr std::uint8_t LightGreyOnBlack = 0x07;
constexpr int LastTextRow = 23;

// Both sides, the caller first; the local screen whatever the echo says.
void SendBoth(char c) {
  if (!Session.LocalMode) SendChar(c);
  WriteLocalChar(c);
}

}  // namespace

namespace {

// The first error of the local console, once it could no longer take
// output; 0 while it does.
int local_screen_error = 0;

// Nothing sets the error back to 0, so a loss lasts for the rest of the process, and later
// failures leave the first code in place.
void NoteLocalError(int error) {
  if (error != 0 && local_screen_error == 0) local_screen_error = error;
}

}  // namespace

void WriteLocal(std::string_view bytes) { NoteLocalError(wiring::WriteConsole(bytes)); }

void WriteLocalChar(char c) { NoteLocalError(wiring::WriteConsole(std::string_view(&c, 1))); }

// A write that was accepted can still fail when it is pushed out, so the flush result counts as a
// console failure too.
void FlushLocal() { NoteLocalError(console::Flush()); }

void TellOnStandardError(std::string_view line) { wiring::ToStandardError(line, Session.ComPort); }

// A recorded write error wins over the terminal check, which is asked afresh on each call and is
// not recorded.
int LocalScreenLost() {
  if (local_screen_error != 0) return local_screen_error;
  return console::TerminalLost() ? dos::DeviceWriteFault : 0;
}

int LocalCursorRow() { return console::WhereY(); }

int LocalCursorColumn() { return console::WhereX(); }

void LocalCursorTo(int column, int row) { console::GotoXY(column, row); }

void LocalClearEol() { console::ClearEol(); }

void LocalClearScreen() { console::ClearScreen(); }

void PinLocalBottomRows(int rows) { console::PinBottomRows(rows); }

std::string ScreenText(std::string_view board_text) {
  if (Session.BoardCharset == dos::TextCharset::Cp437) return std::string(board_text);
  return dos::Cp437FromUtf8(board_text);
}

// Sends the colour without recording it in Session; a caller that wants it to last must do that
// itself, as PutString does. Foreground 15 becomes 7 with the bright digit '1', so without blink
// the sequence starts ESC[0;1;3. Without ANSI mode nothing is sent to either side.
void SendColour(std::uint8_t background, std::uint8_t foreground, std::uint8_t blink) {
  char bright = '0';
  if (foreground >= 8) {
    foreground = static_cast<std::uint8_t>(foreground - 8);
    bright = '1';
  }
  // The callers keep to 0-7 here; a stray value is taken as its low three
  // bits.
  const std::string f = std::to_string(video::AnsiDigitOf(foreground));
  const std::string b = std::to_string(video::AnsiDigitOf(background));

  std::string sequence(1, control::Escape);
  sequence += '[';
  // The leading 0 switches off a blink or brightness left from before. With blink on, a dark
  // colour's own '0' does that and must therefore come ahead of the 5.
  if (blink != 1) {
    sequence += "0;";
    sequence += bright;
  } else {
    sequence += bright;
    sequence += ";5";
  }
  sequence += ";3" + f + ";4" + b + "m";

  if (Session.AnsiMode) {
    for (char c : sequence) SendBoth(c);
  }
}

void PutString(std::string_view text, LineEnd line_end, std::uint8_t background, std::uint8_t foreground,
               std::uint8_t blink, TextOrigin origin) {
  // The line end shares the 255 characters, so 253 is the longest text that keeps both CR and LF.
  Text255 line = text;
  if (line_end == LineEnd::CrLf) line += "\r\n";

  // The watch may end the process here, on a lost carrier or when the time is up, before any of
  // the text goes out.
  WatchSession();

  if (background != Session.CurrentBackground || foreground != Session.CurrentForeground ||
      blink != Session.CurrentBlink) {
    // Recorded before the watch below runs: whatever that writes through LocalTextColourBoth ends
    // by sending the recorded colour.
    Session.CurrentBackground = background;
    Session.CurrentForeground = foreground;
    Session.CurrentBlink = blink;
    WatchSession();
    SendColour(background, foreground, blink);
  }

  // A UTF-8 character can span several bytes, so board text is converted as a whole, not byte by
  // byte as in the loop further down. SendBoardText gets the unconverted line because it picks the
  // caller's form itself.
  if (origin == TextOrigin::Board && Session.BoardCharset != dos::TextCharset::Cp437) {
    const std::string screen = ScreenText(line.View());
    if (!Session.LocalMode) {
      SendBoardText(line.View());
      if (Session.SnoopOn) {
        for (char c : screen)
          if (c != control::Bell) WriteLocalChar(c);
      }
    } else {
      WriteLocal(screen);
    }
    WatchSession();
    return;
  }

  for (char c : line.View()) {
    if (!Session.LocalMode) {
      SendChar(c);
      if (Session.SnoopOn && c != control::Bell) WriteLocalChar(c);
    } else {
      WriteLocalChar(c);
    }
  }

  WatchSession();
}

void PutLine(std::uint8_t background, std::uint8_t foreground, std::uint8_t blink, std::string_view text,
             TextOrigin origin) {
  PutString(text, LineEnd::CrLf, background, foreground, blink, origin);
  if (Session.StatusLineOn) KeepAboveStatusLine();
}

void PutText(std::uint8_t background, std::uint8_t foreground, std::uint8_t blink, std::string_view text,
             TextOrigin origin) {
  PutString(text, LineEnd::None, background, foreground, blink, origin);
}

void NewLine() {
  if (!Session.LocalMode) {
    SendChar('\r');
    SendChar('\n');
  }
  if (Session.SnoopOn || Session.LocalMode) {
    WriteLocal("\r\n");
    if (Session.StatusLineOn) KeepAboveStatusLine();
  }
}

void EraseBack(char c) {
  if (!Session.LocalMode) {
    WatchSession();
    SendChar(control::Backspace);
    SendChar(c);
    SendChar(control::Backspace);
  }
  WriteLocalChar(control::Backspace);
  WriteLocalChar(c);
  WriteLocalChar(control::Backspace);
}

void ClearScreen() {
  console::SetTextAttribute(LightGreyOnBlack);
  // The clear, then the cursor home: ANSI.SYS and the BBS terminals home
  // the cursor on ESC[2J alone, xterm, PuTTY, tmux and most telnet clients
  // leave it where it was, and the cursor moves that follow count from the
  // top left.
  const std::string_view ansi_clear = "\x1B[2J\x1B[H";

  if (!Session.StatusLineOn) {
    if (Session.AnsiMode) {
      PutText(colour::Black, colour::White, colour::Steady, ansi_clear);
    } else {
      console::ClearScreen();
      SendChar(control::FormFeed);
    }
    return;
  }

  // The status line keeps rows 24 and 25: the caller gets a form feed, the
  // local screen loses rows 1 to 23 only.
  if (!Session.LocalMode) SendChar(control::FormFeed);
  if (Session.SnoopOn) {
    for (int row = 1; row <= LastTextRow; ++row) {
      console::GotoXY(1, row);
      console::ClearEol();
    }
  }
  console::GotoXY(1, 1);
}

void LocalTextColourBoth(std::uint8_t background, std::uint8_t foreground, std::uint8_t blink, std::string_view text,
                         TextOrigin origin) {
  SendColour(background, foreground, blink);
  WriteLocal(origin == TextOrigin::Board ? ScreenText(text) : std::string(text));
  // PutString skips the colour when it matches the recorded one, so without this the next text
  // would appear in the borrowed colour on both sides.
  SendColour(Session.CurrentBackground, Session.CurrentForeground, Session.CurrentBlink);
}

void LocalLineColourBoth(std::uint8_t background, std::uint8_t foreground, std::uint8_t blink, std::string_view text,
                         TextOrigin origin) {
  SendColour(background, foreground, blink);
  WriteLocal(origin == TextOrigin::Board ? ScreenText(text) : std::string(text));
  WriteLocal("\r\n");
  SendColour(Session.CurrentBackground, Session.CurrentForeground, Session.CurrentBlink);
  if (Session.StatusLineOn) KeepAboveStatusLine();
}

// Takes the row first, unlike LocalCursorTo: row 5, column 10 gives ESC[5;10H. Passing the current
// colour keeps PutString from adding a colour sequence.
void CursorTo(int row, int column) {
  if (row > 25 || column > 80 || !Session.AnsiMode) return;
  std::string sequence(1, control::Escape);
  sequence += '[' + std::to_string(row) + ';' + std::to_string(column) + 'H';
  PutText(Session.CurrentBackground, Session.CurrentForeground, Session.CurrentBlink, sequence);
}

// Writing a line end on row 23 can leave the cursor on row 24, inside the status line. The text
// area is then scrolled and the cursor returns to row 23 in the column it had, which is why the
// position is read before the scroll.
void KeepAboveStatusLine() {
  const int column = console::WhereX();
  const int row = console::WhereY();
  if (row > LastTextRow) {
    ScrollRegion(0, 1, 1, 80, LastTextRow);
    console::GotoXY(column, LastTextRow);
  }
}
