// Direct writes into the text screen buffer.
#pragma once

#include <cstdint>
#include <string_view>

std::uint8_t MakeAttribute(std::uint8_t foreground, std::uint8_t background);
// The cell's place in the screen buffer.
std::uint8_t* CellAddress(std::uint8_t column, std::uint8_t row);
void WriteCells(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, std::string_view text);
void WriteChars(std::uint8_t column, std::uint8_t row, std::string_view text);
// Count cells of two bytes; the source (CopyFromVideo) or the destination
// (CopyToVideo) lies in the screen buffer.
void CopyFromVideo(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t count);
void CopyToVideo(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t count);
