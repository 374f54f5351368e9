// The cells of the screen buffer, read by tests: characters, attributes, rows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/video/video.h"

inline std::uint8_t CellChar(int column, int row) {
  return video::ScreenBuffer()[((row - 1) * video::Columns + column - 1) * 2];
}

inline std::uint8_t CellAttribute(int column, int row) {
  return video::ScreenBuffer()[((row - 1) * video::Columns + column - 1) * 2 + 1];
}

// The row's characters without trailing blanks.
inline std::string RowText(int row) {
  std::string text;
  for (int column = 1; column <= video::Columns; ++column) text += static_cast<char>(CellChar(column, row));
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}
