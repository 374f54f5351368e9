// The screen dump: the final 80 x 25 screen, written at the end of the
// process to the file that QU_SCREEN names.
//
// Format (UTF-8 text, every line ends with LF):
//   lines 1-25   the characters of rows 1-25, 80 each, code page 437 shown
//                as Unicode (00h as a blank, 01h as U+263A, B3h as U+2502)
//   line 26      empty
//   lines 27-51  the attributes of rows 1-25: 160 upper-case hex digits,
//                two for each cell from column 1 to 80
//   line 52      "cursor C R": the cursor's column and row, from 1
//
// ParseScreenDump reads it back (tests use it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dos/ascii.h"
#include "platform/dos/cp437.h"
#include "platform/video/video.h"

namespace console {

// The dump of a screen buffer (video::BufferBytes bytes) and cursor.
std::string FormatScreenDump(const std::uint8_t* cells, int cursor_column, int cursor_row);
// Writes the dump of the current screen to a file; 0 or the DOS error.
int WriteScreenDump(const std::string& path);

struct ScreenDump {
  std::string rows[video::Rows];  // the characters as code page 437 bytes, 80 a row
  std::uint8_t attributes[video::Rows][video::Columns] = {};
  int cursor_column = 0, cursor_row = 0;

  // Column and row from 1.
  char Char(int column, int row) const { return rows[row - 1][static_cast<std::size_t>(column - 1)]; }
  std::uint8_t Attribute(int column, int row) const { return attributes[row - 1][column - 1]; }
  // Row text without its trailing blanks.
  std::string Text(int row) const {
    const std::string& r = rows[row - 1];
    const std::size_t end = r.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : r.substr(0, end + 1);
  }
};

// False when the text is not a screen dump.
inline bool ParseScreenDump(std::string_view text, ScreenDump& out) {
  auto next_line = [&text](std::string_view& line) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) return false;
    line = text.substr(0, lf);
    text.remove_prefix(lf + 1);
    return true;
  };
  std::string_view line;
  for (auto& row : out.rows) {
    if (!next_line(line)) return false;
    row = cp437::FromUtf8(line);
    if (row.size() != video::Columns) return false;
  }
  if (!next_line(line) || !line.empty()) return false;
  for (auto& row : out.attributes) {
    if (!next_line(line) || line.size() != video::Columns * 2) return false;
    for (int i = 0; i < video::Columns; ++i) {
      const int high = dos::HexDigitValue(line[static_cast<std::size_t>(2 * i)]);
      const int low = dos::HexDigitValue(line[static_cast<std::size_t>(2 * i + 1)]);
      if (high < 0 || low < 0) return false;
      row[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
  }
  if (!next_line(line)) return false;
  const std::string cursor(line);
  return std::sscanf(cursor.c_str(), "cursor %d %d", &out.cursor_column, &out.cursor_row) == 2;
}

namespace internal {

// Reads QU_SCREEN, and writes the dump
// it names at the end.
void ChooseScreenDump();
void DumpScreenAtEnd();

}  // namespace internal

}  // namespace console
