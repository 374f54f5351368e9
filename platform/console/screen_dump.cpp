/*
 * Turns the screen buffer into text and writes it to a file when the process ends. The path is
 * settled once, when the console opens, and kept in the shared console state; an empty path means
 * no dump. Cells and cursor are read only at the moment of writing, so the dump has to follow the
 * last output.
 */
#include "platform/console/screen_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/console/bios_console.h"
#include "platform/console/console.h"
#include "platform/console/console_state.h"
#include "platform/dos/errors.h"
#include "platform/dos/full_write.h"
#include "platform/dos/open_retrying.h"
#include "platform/dos/settings.h"

namespace console {

std::string FormatScreenDump(const std::uint8_t* cells, int cursor_column, int cursor_row) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  // Per cell up to three bytes of UTF-8 and two hex digits, per row two newlines; the 32 covers
  // the blank line and the cursor line.
  out.reserve(video::Rows * (video::Columns * 5 + 2) + 32);
  for (int row = 0; row < video::Rows; ++row) {
    for (int column = 0; column < video::Columns; ++column) {
      // A cell is two bytes, character then attribute: with 80 columns, row 1 column 0 starts at
      // byte 160.
      cp437::AppendGlyph(out, cells[(row * video::Columns + column) * 2]);
    }
    out += '\n';
  }
  out += '\n';
  for (int row = 0; row < video::Rows; ++row) {
    for (int column = 0; column < video::Columns; ++column) {
      const std::uint8_t a = cells[(row * video::Columns + column) * 2 + 1];
      // High half first, so attribute 0x70 is written as "70".
      out += Hex[a >> 4];
      out += Hex[a & 0x0F];
    }
    out += '\n';
  }
  out += "cursor " + std::to_string(cursor_column) + " " + std::to_string(cursor_row) + "\n";
  return out;
}

int WriteScreenDump(const std::string& path) {
  const std::string dump = FormatScreenDump(video::ScreenBuffer(), WhereX(), WhereY());
  // As the logs are written: never through a link, never a FIFO's wait.
  const int fd = dos::OpenForWriting(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return dos::FromErrno(errno);
  int error = dos::WriteFully(fd, dump.data(), dump.size());
  // A failed close counts only if the write succeeded; the first error is kept.
  if (::close(fd) != 0 && error == 0) error = dos::FromErrno(errno);
  return error;
}

namespace internal {

void ChooseScreenDump() {
  const std::string setting(dos::SettingValue("QU_SCREEN"));
  const char* screen = setting.c_str();
  std::string& path = State().screen_path;
  path.clear();
  if (*screen == '\0') return;
  // Taken now: the door may change its current directory before the end.
  if (screen[0] != '/') {
    char cwd[4096];
    // If the directory cannot be read, the path stays relative and is resolved at the end.
    if (::getcwd(cwd, sizeof cwd) != nullptr) path = std::string(cwd) + "/";
  }
  path += screen;
}

void DumpScreenAtEnd() {
  const std::string& path = State().screen_path;
  if (path.empty()) return;
  // Cleared so that an errno left by earlier work is not reported as the cause.
  errno = 0;
  const int error = WriteScreenDump(path);
  if (error != 0) {
    const int err = errno;
    const std::string_view value = dos::SettingValue("QU_SCREEN");
    dos::ReportSettingProblem(
        "QU_SCREEN", !value.empty() ? value : std::string_view(path),
        "the final screen cannot be written to " + path + ": " +
            (err != 0 ? dos::WriteFailureWords(path, err) : "DOS error " + std::to_string(error)));
  }
}

}  // namespace internal

}  // namespace console
