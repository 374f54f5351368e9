// Rectangles of the local screen: save, restore, copy, scroll, fill, frames
// and boxes, and the window error reporter.
#pragma once

#include <cstdint>

#include "kit/common/fixed_text.h"

// The count can be as high as 255 while the result is a Text80, so check a wide request against
// what that type holds.
Text80 RepeatChar(std::uint8_t count, char c);
// No buffer size is passed, so the caller must supply storage large enough for the whole
// rectangle.
void SaveRegion(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t* buffer);
void RestoreRegion(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, const std::uint8_t* buffer);
void CopyRegion(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t new_x,
                std::uint8_t new_y);
void ScrollRegion(std::uint8_t direction, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
void FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t foreground,
             std::uint8_t background);
void DrawFrame(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t foreground,
               std::uint8_t background, std::uint16_t style);
void DrawBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t foreground,
             std::uint8_t background, std::uint16_t style);
// Open the box before writing on it: ShowSysopInfo expands one from column 1, row 2 to column 79,
// row 14, then puts its title over row 2.
void ExplodeBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t foreground,
                std::uint8_t background, std::uint16_t style);
void WindowError(std::uint8_t code);
