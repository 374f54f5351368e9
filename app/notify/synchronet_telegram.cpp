#include "app/notify/synchronet_telegram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos/open_retrying.h"

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view Indent = "  ";

void AppendWrapped(std::string& out, std::string_view line) {
  std::string_view lead;
  while (lead.size() + line.size() > TelegramWidth) {
    const std::size_t room = TelegramWidth - lead.size();
    // The last blank at which the part before it fits; none: the word is cut.
    std::size_t cut = line.substr(0, room + 1).find_last_of(' ');
    std::size_t end = cut;
    while (end != std::string_view::npos && end > 0 && line[end - 1] == ' ') --end;
    if (cut == std::string_view::npos || end == 0) cut = end = room;
    out += lead;
    out += line.substr(0, end);
    out += LineEnd;
    line.remove_prefix(cut);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    lead = Indent;
    if (line.empty()) return;
  }
  out += lead;
  out += line;
  out += LineEnd;
}

// Whether `tail` (the file's last bytes) ends in an empty line: a line end
// right after another, or the file's only bytes a line end.
bool EndsInEmptyLine(std::string_view tail, bool whole_file) {
  auto drop_line_end = [&tail] {
    if (tail.ends_with("\r\n")) {
      tail.remove_suffix(2);
    } else if (tail.ends_with('\n') || tail.ends_with('\r')) {
      tail.remove_suffix(1);
    } else {
      return false;
    }
    return true;
  };
  if (!drop_line_end()) return false;
  if (tail.empty()) return whole_file;
  return drop_line_end();
}

// What goes before a message appended to a file of `size` bytes.
std::string_view GapBefore(int fd, off_t size) {
  if (size == 0) return {};
  char tail[4];
  const off_t length = size < static_cast<off_t>(sizeof tail) ? size : static_cast<off_t>(sizeof tail);
  ssize_t got;
  do {
    got = ::pread(fd, tail, static_cast<std::size_t>(length), size - length);
  } while (got < 0 && errno == EINTR);
  if (got != length) return LineEnd;
  const std::string_view last(tail, static_cast<std::size_t>(got));
  if (EndsInEmptyLine(last, length == size)) return {};
  // A last line without its end is ended first.
  if (!last.ends_with('\n') && !last.ends_with('\r')) return "\r\n\r\n";
  return LineEnd;
}

}  // namespace

std::string TelegramText(std::string_view report) {
  std::string out;
  while (!report.empty()) {
    const std::size_t end = report.find(LineEnd);
    AppendWrapped(out, report.substr(0, end));
    if (end == std::string_view::npos) break;
    report.remove_prefix(end + LineEnd.size());
  }
  out += LineEnd;
  return out;
}

std::string TelegramFile(std::string_view data_dir, std::uint32_t user) {
  std::string file(data_dir);
  if (!file.empty() && file.back() != '/') file += '/';
  char name[24];
  std::snprintf(name, sizeof name, "msgs/%04u.msg", static_cast<unsigned>(user));
  return file + name;
}

std::string AppendTelegram(const std::string& file, std::string_view text) {
  constexpr int Flags = O_APPEND | O_CREAT;
  // Read too, for the gap; a file the door may only write gets a line end
  // before the message, blind. Neither msgs/ nor the file is followed
  // through a link, and only a regular file with no other name is written.
  int fd = dos::OpenForWritingBelow(file, 2, O_RDWR | Flags);
  if (fd < 0 && errno == EACCES && !dos::NamesIrregularFile(file))
    fd = dos::OpenForWritingBelow(file, 2, O_WRONLY | Flags);
  if (fd < 0) return file + ": " + dos::WriteFailureWords(file, errno);
  std::string failure;
  struct stat before {};
  if (::fstat(fd, &before) != 0) {
    failure = file + ": " + std::strerror(errno);
  } else if (!S_ISREG(before.st_mode)) {
    failure = file + ": not a regular file";
  } else {
    std::string message(GapBefore(fd, before.st_size));
    message += text;
    const std::string_view whole = message;
    ssize_t written;
    do {
      written = ::write(fd, whole.data(), whole.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
      failure = file + ": " + std::strerror(errno);
    } else if (static_cast<std::size_t>(written) != whole.size()) {
      failure = file + ": the disk took " + std::to_string(written) + " of " + std::to_string(whole.size()) + " bytes";
      struct stat after {};
      if (::fstat(fd, &after) == 0 && after.st_size == before.st_size + written) {
        if (::ftruncate(fd, before.st_size) != 0) failure += " and the part written stayed";
      }
    }
  }
  ::close(fd);
  return failure;
}
