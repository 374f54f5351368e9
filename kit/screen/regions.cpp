#include "kit/screen/regions.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "kit/common/exit_codes.h"
#include "kit/screen/direct_video.h"
#include "kit/session/session_state.h"
#include "kit/terminal/output.h"
#include "platform/dos/clock.h"
#include "platform/process/termination.h"

namespace {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

bool OnScreen(int column, int row) { return column >= 1 && column <= ScreenColumns && row >= 1 && row <= ScreenRows; }

// A rectangle the save, restore and copy operations can work on: inside the
// screen, and at most one column or row "short" of a proper rectangle (a
// width or height of 0 moves nothing, as a scroll of a single row does).
bool UsableRectangle(int x1, int y1, int x2, int y2) {
  return OnScreen(x1, y1) && x2 >= x1 - 1 && y2 >= y1 - 1 && x2 <= ScreenColumns && y2 <= ScreenRows;
}

// WriteCells for the drawing operations: a start outside the screen draws
// nothing, a count of 0 or less draws nothing.
void PutCells(int column, int row, std::uint8_t attribute, std::string_view text) {
  if (!OnScreen(column, row) || text.empty()) return;
  WriteCells(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), attribute, text);
}

void PutChars(int column, int row, std::string_view text) {
  if (!OnScreen(column, row) || text.empty()) return;
  WriteChars(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), text);
}

// RepeatChar for a count that may come out negative in the drawing
// arithmetic: nothing then.
Text80 Run(int count, char c) {
  if (count <= 0) return Text80();
  if (count > 255) count = 255;
  return RepeatChar(static_cast<std::uint8_t>(count), c);
}

struct FrameChars {
  char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

// Styles 1 to 4: single, double, double sides with single tops, single
// sides with double tops. Style 0 is blanks; any other style draws the
// whole frame with its low byte.
constexpr FrameChars FrameStyles[] = {
    {' ', ' ', ' ', ' ', ' ', ' '},
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'},
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'},
    {'\xD6', '\xB7', '\xD3', '\xBD', '\xC4', '\xBA'},
    {'\xD5', '\xB8', '\xD4', '\xBE', '\xCD', '\xB3'},
};

FrameChars FrameStyle(std::uint16_t style) {
  if (style < std::size(FrameStyles)) return FrameStyles[style];
  const char c = static_cast<char>(style & 0xFF);
  return {c, c, c, c, c, c};
}

// The pause between two frames of an exploding box. The delay factor was
// the count of a busy loop in thousands of turns; 100 000 turns took about
// a hundredth of a second on the machines this box was made for.
void ExplodePause() {
  const std::int32_t delay = Session.ExplodeDelay;
  if (delay < 1) return;
  const int ms = static_cast<int>(delay / 10);
  if (ms <= 0) return;
  dos::Delay(ms);  // the frame is on the sysop's screen during the pause
}

// The window errors' texts by number; 12 has no text of its own.
constexpr const char* WindowErrorTexts[] = {
    nullptr,
    "Max screens exceeded",
    "Max Windows Exceeded",
    "Insufficient memory to create screen",
    "Screen not saved cannot activate.",
    "Screen has not been created - cannot activate",
    "Screen has not been created - cannot dispose",
    "Screen has not been created - cannot restore",
    "Screen does not exist cannot clear",
    "Insufficient memory for Screen Copy/Move",
    "Visible screen must be active for Window operations",
    "Visible screen must be active for Message operations",
    nullptr,
    "Can only save 25 screen lines - check CONST SavedLines",
};

const char* WindowErrorText(std::uint8_t code) {
  const char* text = code < std::size(WindowErrorTexts) ? WindowErrorTexts[code] : nullptr;
  return text != nullptr ? text : "?) -- Utterly confused";
}

}  // namespace

Text80 RepeatChar(std::uint8_t count, char c) {
  Text80 out;
  if (count > 80) {
    out += c;
    return out;
  }
  for (std::uint8_t i = 0; i < count; ++i) out += c;
  return out;
}

void SaveRegion(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t* buffer) {
  if (buffer == nullptr || !UsableRectangle(x1, y1, x2, y2)) return;
  const int width = x2 - x1 + 1;
  for (int r = y1; r <= y2; ++r) {
    CopyFromVideo(CellAddress(x1, static_cast<std::uint8_t>(r)), buffer + (r - y1) * width * 2,
                  static_cast<std::uint16_t>(width));
  }
}

void RestoreRegion(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, const std::uint8_t* buffer) {
  if (buffer == nullptr || !UsableRectangle(x1, y1, x2, y2)) return;
  const int width = x2 - x1 + 1;
  for (int r = y1; r <= y2; ++r) {
    CopyToVideo(buffer + (r - y1) * width * 2, CellAddress(x1, static_cast<std::uint8_t>(r)),
                static_cast<std::uint16_t>(width));
  }
}

void CopyRegion(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t new_x,
                std::uint8_t new_y) {
  Session.LastWindowError = 0;
  const int new_x2 = new_x + x2 - x1;
  const int new_y2 = new_y + y2 - y1;
  if (!UsableRectangle(x1, y1, x2, y2) || !UsableRectangle(new_x, new_y, new_x2, new_y2)) return;

  const std::size_t size = static_cast<std::size_t>(x2 - x1 + 1) * static_cast<std::size_t>(y2 - y1 + 1) * 2;
  std::unique_ptr<std::uint8_t[]> block;
  try {
    block = std::make_unique<std::uint8_t[]>(size);
  } catch (const std::bad_alloc&) {
    WindowError(9);
    return;
  }
  SaveRegion(x1, y1, x2, y2, block.get());
  RestoreRegion(new_x, new_y, static_cast<std::uint8_t>(new_x2), static_cast<std::uint8_t>(new_y2), block.get());
}

void ScrollRegion(std::uint8_t direction, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
  Session.LastWindowError = 0;
  const int width = x2 - x1 + 1;
  switch (direction) {
    case 0:
      CopyRegion(x1, static_cast<std::uint8_t>(y1 + 1), x2, y2, x1, y1);
      PutChars(x1, y2, Run(width, ' '));
      break;
    case 1:
      CopyRegion(x1, y1, x2, static_cast<std::uint8_t>(y2 - 1), x1, static_cast<std::uint8_t>(y1 + 1));
      PutChars(x1, y1, Run(width, ' '));
      break;
    case 2:
      CopyRegion(static_cast<std::uint8_t>(x1 + 1), y1, x2, y2, x1, y1);
      for (int r = y1; r <= y2; ++r) PutChars(x2, r, " ");
      break;
    case 3:
      CopyRegion(x1, y1, static_cast<std::uint8_t>(x2 - 1), y2, static_cast<std::uint8_t>(x1 + 1), y1);
      for (int r = y1; r <= y2; ++r) PutChars(x1, r, " ");
      break;
    default:
      break;
  }
}

void FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t foreground,
             std::uint8_t background) {
  if (x2 > ScreenColumns) x2 = ScreenColumns;
  const std::uint8_t attribute = MakeAttribute(foreground, background);
  const Text80 blanks = Run(x2 - x1 + 1, ' ');
  for (int r = y1; r <= y2; ++r) PutCells(x1, r, attribute, blanks);
}

void DrawFrame(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t foreground,
               std::uint8_t background, std::uint16_t style) {
  const FrameChars f = FrameStyle(style);
  const std::uint8_t attribute = MakeAttribute(foreground, background);
  const Text80 horizontal = Run(x2 - x1 - 1, f.horizontal);
  const std::string_view vertical(&f.vertical, 1);

  PutCells(x1, y1, attribute, std::string_view(&f.top_left, 1));
  PutCells(x1 + 1, y1, attribute, horizontal);
  PutCells(x2, y1, attribute, std::string_view(&f.top_right, 1));
  for (int r = y1 + 1; r <= y2 - 1; ++r) {
    PutCells(x1, r, attribute, vertical);
    PutCells(x2, r, attribute, vertical);
  }
  PutCells(x1, y2, attribute, std::string_view(&f.bottom_left, 1));
  PutCells(x1 + 1, y2, attribute, horizontal);
  PutCells(x2, y2, attribute, std::string_view(&f.bottom_right, 1));
}

void DrawBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t foreground,
             std::uint8_t background, std::uint16_t style) {
  DrawFrame(x1, y1, x2, y2, foreground, background, style);
  FillBox(static_cast<std::int16_t>(x1 + 1), static_cast<std::int16_t>(y1 + 1), static_cast<std::int16_t>(x2 - 1),
          static_cast<std::int16_t>(y2 - 1), foreground, background);
}

void ExplodeBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t foreground,
                std::uint8_t background, std::uint16_t style) {
  // A rectangle turned inside out never grows into itself.
  if (x2 < x1 || y2 < y1) return;

  const int step = (y2 - y1 + 1) * 2 > x2 - x1 + 1 ? 2 : 1;
  int cx2 = (x2 - x1) / 2 + x1 + 2;
  int cx1 = cx2 - 3;
  int cy2 = (y2 - y1) / 2 + y1 + 2;
  int cy1 = cy2 - 3;
  if (x2 - x1 < 3) {
    cx1 = x1;
    cx2 = x2;
  }
  if (y2 - y1 < 3) {
    cy1 = y1;
    cy2 = y2;
  }

  for (;;) {
    DrawBox(static_cast<std::int16_t>(cx1), static_cast<std::int16_t>(cy1), static_cast<std::int16_t>(cx2),
            static_cast<std::int16_t>(cy2), foreground, background, style);
    cx1 = x1 + step > cx1 ? x1 : cx1 - step;
    if (cy1 > y1) --cy1;
    cx2 = cx2 + step > x2 ? x2 : cx2 + step;
    if (cy2 + 1 <= y2) ++cy2;
    ExplodePause();
    if (cx1 == x1 && cy1 == y1 && cx2 == x2 && cy2 == y2) break;
  }
  DrawBox(x1, y1, x2, y2, foreground, background, style);
}

void WindowError(std::uint8_t code) {
  Session.LastWindowError = code;
  if (!Session.WindowErrorsFatal) return;
  std::string message = "Fatal Error (Win -- ";
  message += WindowErrorText(code);
  message += "\r\n";
  WriteLocal(message);
  FlushLocal();  // read by the sysop during the pause, not after it
  dos::Delay(5000);
  proc::EndProcess(exit_code::Normal);
}
