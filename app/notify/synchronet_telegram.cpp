#include "app/notify/synchronet_telegram.h"

#include <cstdio>

#include "platform/dos/line_append.h"

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view Indent = "  ";
// The bytes of the file's end looked at for the gap: two line ends.
constexpr std::size_t TailLooked = 4;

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

// What goes before a message appended to a file that ends in `tail`.
std::string GapBefore(const dos::FileTail& tail) {
  if (tail.Known && tail.WholeFile && tail.Bytes.empty()) return {};
  if (!tail.Known) return std::string(LineEnd);
  if (EndsInEmptyLine(tail.Bytes, tail.WholeFile)) return {};
  // A last line without its end is ended first.
  if (!tail.Bytes.ends_with('\n') && !tail.Bytes.ends_with('\r')) return "\r\n\r\n";
  return std::string(LineEnd);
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
  // Four digits is a minimum width: user 1 gives 0001.msg and user 12345 gives 12345.msg.
  std::snprintf(name, sizeof name, "msgs/%04u.msg", static_cast<unsigned>(user));
  return file + name;
}

std::string AppendTelegram(const std::string& file, std::string_view text) {
  // A file the door may only write gets a line end before the message, blind.
  // Neither msgs/ nor the file is followed through a link.
  return dos::AppendWholeLines(file, text, TailLooked, GapBefore, true, 2);
}
