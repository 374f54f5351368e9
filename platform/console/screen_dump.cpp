#include "platform/console/screen_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console/console.h"
#include "platform/dos/errors.h"

namespace console {

std::string FormatScreenDump(const std::uint8_t* cells, int cursor_column, int cursor_row) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(video::Rows * (video::Columns * 5 + 2) + 32);
  for (int row = 0; row < video::Rows; ++row) {
    for (int column = 0; column < video::Columns; ++column) {
      cp437::AppendGlyph(out, cells[(row * video::Columns + column) * 2]);
    }
    out += '\n';
  }
  out += '\n';
  for (int row = 0; row < video::Rows; ++row) {
    for (int column = 0; column < video::Columns; ++column) {
      const std::uint8_t a = cells[(row * video::Columns + column) * 2 + 1];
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
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return dos::FromErrno(errno);
  std::size_t done = 0;
  int error = 0;
  while (done < dump.size()) {
    const ssize_t n = ::write(fd, dump.data() + done, dump.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = dos::FromErrno(n < 0 ? errno : EIO);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && error == 0) error = dos::FromErrno(errno);
  return error;
}

}  // namespace console
