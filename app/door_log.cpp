#include "app/door_log.h"

#include <cstdio>
#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/files.h"

namespace {

constexpr std::string_view DoorLogName = "MIRABEX.LOG";

std::string Stamp() {
  const dos::DateTime now = dos::GetDateTime();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  return text;
}

}  // namespace

void WriteDoorLogLine(std::string_view text) {
  dos::TextFile log(DoorLogName);
  // Created when missing; a log that exists is only ever appended to, even
  // when another node creates it at the same moment.
  int result = log.TryAppend();
  if (result == 2) {
    result = log.TryCreateNew();
    if (result == 80) result = log.TryAppend();
  }
  if (result != 0) return;
  std::string line = Stamp();
  line += "  ";
  line += text;
  if (log.TryWriteLine(line) != 0) return;
  log.TryClose();
}
