#include "kit/screen/direct_video.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "kit/session/session_state.h"
#include "platform/video/video.h"

namespace {

constexpr std::uint16_t StatusPort = 0x3DA;
constexpr std::uint8_t HorizontalRetrace = 0x01;  // display disabled
constexpr std::uint8_t VerticalRetrace = 0x08;

// Bytes from p to the end of the screen buffer; 0 when p is not in it.
std::size_t RoomFrom(const std::uint8_t* p) {
  if (p == nullptr || !video::InScreen(p)) return 0;
  const std::uint8_t* end = video::ScreenBuffer() + video::BufferBytes;
  return static_cast<std::size_t>(end - p);
}

// How many of `count` cells fit between p and the end of the screen buffer.
std::size_t CellsFrom(const std::uint8_t* p, std::size_t count) { return std::min(RoomFrom(p) / 2, count); }

// Interrupts off, then the status register watched until the screen may be
// touched without snow: at once in a vertical retrace, otherwise at the
// start of the next horizontal retrace (one already under way is let pass).
// The caller touches the screen and turns interrupts back on.
void AwaitRetrace() {
  video::DisableInterrupts();
  for (;;) {
    const std::uint8_t status = video::InPort(StatusPort);
    if (status & VerticalRetrace) return;
    if (!(status & HorizontalRetrace)) break;
  }
  while (!(video::InPort(StatusPort) & HorizontalRetrace)) {
  }
}

// Touches `count` cells, touch(i) for each: at once, or on a screen that
// snows, each cell within a retrace and with interrupts off.
template <typename Touch>
void TouchCells(std::size_t count, Touch touch) {
  for (std::size_t i = 0; i < count; ++i) {
    if (Session.SnowCheck) AwaitRetrace();
    touch(i);
    if (Session.SnowCheck) video::EnableInterrupts();
  }
}

// Moves cells between the screen buffer and memory: in one move, or a
// cell at a time where the screen snows.
void MoveCells(const std::uint8_t* from, std::uint8_t* to, std::size_t cells) {
  if (!Session.SnowCheck) {
    std::memmove(to, from, cells * 2);
    return;
  }
  TouchCells(cells, [from, to](std::size_t i) {
    const std::uint8_t low = from[2 * i];
    const std::uint8_t high = from[2 * i + 1];
    to[2 * i] = low;
    to[2 * i + 1] = high;
  });
}

}  // namespace

std::uint8_t MakeAttribute(std::uint8_t foreground, std::uint8_t background) {
  return static_cast<std::uint8_t>((background << 4) | foreground);
}

std::uint8_t* CellAddress(std::uint8_t column, std::uint8_t row) {
  const auto offset = static_cast<std::uint16_t>(Session.VideoOffset + (row - 1) * 160 + (column - 1) * 2);
  return video::FarPointer(Session.VideoSegment, offset);
}

void WriteCells(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, std::string_view text) {
  if (text.empty()) return;
  std::uint8_t* cell = CellAddress(column, row);
  const std::size_t count = CellsFrom(cell, text.size());
  if (count == 0) return;

  TouchCells(count, [cell, attribute, text](std::size_t i) {
    cell[2 * i] = static_cast<std::uint8_t>(text[i]);
    cell[2 * i + 1] = attribute;
  });
  video::MarkChanged();
}

void WriteChars(std::uint8_t column, std::uint8_t row, std::string_view text) {
  if (text.empty()) return;
  std::uint8_t* cell = CellAddress(column, row);
  // A character needs only its own byte, not the attribute after it.
  std::size_t count = (RoomFrom(cell) + 1) / 2;
  if (text.size() < count) count = text.size();
  if (count == 0) return;

  TouchCells(count, [cell, text](std::size_t i) { cell[2 * i] = static_cast<std::uint8_t>(text[i]); });
  video::MarkChanged();
}

void CopyFromVideo(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t count) {
  const std::size_t cells = destination == nullptr ? 0 : CellsFrom(source, count);
  if (cells > 0) MoveCells(source, destination, cells);
}

void CopyToVideo(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t count) {
  const std::size_t cells = source == nullptr ? 0 : CellsFrom(destination, count);
  if (cells == 0) return;
  MoveCells(source, destination, cells);
  video::MarkChanged();
}
