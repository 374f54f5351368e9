// Output to both screens, with colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Whose text a write carries: the door's own (code page 437, sent as the
// caller's terminal takes code page 437) or the board's, in the board's
// charset (Session.BoardCharset), which may hold the board's names among the
// door's words. On a UTF-8 board the board's text goes to a UTF-8 caller as
// it is, and to a code page 437 caller and the local screen as code page 437
// with a stand-in for a character it lacks: converted once either way.
enum class TextOrigin { Door, Board };

// A text of the board's as the local screen's cells (code page 437) show it.
std::string ScreenText(std::string_view board_text);

void PutLine(std::uint8_t background, std::uint8_t foreground, std::uint8_t blink, std::string_view text,
             TextOrigin origin = TextOrigin::Door);
void PutText(std::uint8_t background, std::uint8_t foreground, std::uint8_t blink, std::string_view text,
             TextOrigin origin = TextOrigin::Door);
// What PutString puts after the text.
enum class LineEnd { None, CrLf };
// The text (and line end, cut with it at 255 characters) to the caller and,
// while the echo is on or the session is local, to the local screen; the
// colour first when it differs from the current one.
void PutString(std::string_view text, LineEnd line_end, std::uint8_t background, std::uint8_t foreground,
               std::uint8_t blink, TextOrigin origin = TextOrigin::Door);
void NewLine();
void EraseBack(char c);
void ClearScreen();
void SendColour(std::uint8_t background, std::uint8_t foreground, std::uint8_t blink);
// A text (a line: with its line end) on the local screen only. Its colour,
// and then the current colour again, go to both sides as SendColour sends
// them: an ANSI caller receives the two colour sequences without the text.
void LocalLineColourBoth(std::uint8_t background, std::uint8_t foreground, std::uint8_t blink, std::string_view text,
                         TextOrigin origin = TextOrigin::Door);
void LocalTextColourBoth(std::uint8_t background, std::uint8_t foreground, std::uint8_t blink, std::string_view text,
                         TextOrigin origin = TextOrigin::Door);
void CursorTo(int row, int column);
void KeepAboveStatusLine();

// The local screen through standard output. This is the kit's one way to
// the local console. A console that can no longer take output (a closed
// pipe, a full disk, a terminal gone away) is lost: the door goes on for
// its caller without it, whatever the console is, and every end still runs
// its exit report; LocalScreenLost tells of the loss.
void WriteLocal(std::string_view bytes);
void WriteLocalChar(char c);
// Pushes out what the local screen was given.
void FlushLocal();
// 0 while the local screen takes output; once it is lost, the DOS error of
// its first failure (a lost terminal: 160, device write fault).
int LocalScreenLost();
// A line for the sysop on standard error, where that is a channel of its
// own (never while the caller is on standard input and output, nor when
// standard error is the local screen).
void TellOnStandardError(std::string_view line);
// The row (1-25) and column (1-80) of the local screen's cursor.
int LocalCursorRow();
int LocalCursorColumn();
// The BIOS console's cursor moves and clears on the local screen only.
void LocalCursorTo(int column, int row);
void LocalClearEol();
void LocalClearScreen();
// The rows at the foot of the local screen (2 while the status line is on)
// that a sysop's terminal shorter than the screen keeps in its last rows.
void PinLocalBottomRows(int rows);
