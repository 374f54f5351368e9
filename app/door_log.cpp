/*
 * Builds one stamped line, appends it to the file that QU_LOG selects and then passes the same
 * text on for standard error. No failure is handed back to the caller.
 */
#include "app/door_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/terminal/output.h"
#include "platform/dos/ascii.h"
#include "platform/dos/clock.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/dos/settings.h"

namespace {

constexpr std::string_view DoorLogName = "MIRABEX.LOG";

std::string Stamp() {
  const dos::DateTime now = dos::GetDateTime();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour, now.minute,
                now.second);
  return text;
}

// The log's name, or empty when it is turned off.
std::string DoorLogPath() {
  const std::string_view setting = dos::SettingValue("QU_LOG");
  // An empty value means the default name, not off; only none, in any letter case, yields the
  // empty path that WriteDoorLogLine takes as off.
  if (setting.empty()) return std::string(DoorLogName);
  if (dos::SameIgnoringCase(setting, "none")) return "";
  return std::string(setting);
}

void AppendToLog(const std::string& name, const std::string& line) {
  dos::TextFile log(name);
  // Leaving here skips only the file: WriteDoorLogLine still goes on to standard error.
  if (log.TryAppendOrCreate() != 0) return;
  if (log.TryWriteLine(line) != 0) return;
  log.TryClose();
}

}  // namespace

void WriteDoorLogLine(std::string_view text) {
  // Turned off, the door log has no line anywhere.
  const std::string name = DoorLogPath();
  if (name.empty()) return;
  std::string line = Stamp();
  line += "  ";
  line += text;
  AppendToLog(name, line);
  TellOnStandardError(line);
}
