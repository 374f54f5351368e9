/*
 * Builds the path of a node's log from the node's text, then appends the report there, leaving the
 * write itself to the shared line append.
 */
#include "app/notify/wwiv_sysop_log.h"

#include <cstdio>

#include "platform/dos/line_append.h"

namespace {

constexpr int MostNode = 999;

}  // namespace

std::string WwivSysopLogFile(std::string_view gfiles_dir, std::string_view node) {
  // At most three characters keep the number within 999; "7" and "007" both give inst-007.log.
  if (node.empty() || node.size() > 3) return std::string();
  int number = 0;
  for (char c : node) {
    if (c < '0' || c > '9') return std::string();
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > MostNode) return std::string();
  std::string file(gfiles_dir);
  if (!file.empty() && file.back() != '/') file += '/';
  char name[16];
  std::snprintf(name, sizeof name, "inst-%03d.log", number);
  return file + name;
}

std::string AppendWwivSysopLog(const std::string& file, std::string_view text) {
  // A last line the log has not ended is ended first.
  return dos::AppendWholeLines(file, text, 1, [](const dos::FileTail& tail) {
    // One byte of tail is enough to tell whether the last line is ended; an empty or unknown tail
    // adds nothing.
    return tail.Known && !tail.Bytes.empty() && tail.Bytes.back() != '\n' ? std::string("\r\n") : std::string();
  });
}
