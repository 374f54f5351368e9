#include "kit/session/door32_sys.h"

#include <array>

#include "kit/common/exit_codes.h"
#include "kit/common/file_checks.h"
#include "kit/common/text.h"
#include "kit/session/drop_files.h"
#include "kit/session/drop_place.h"
#include "kit/session/session_state.h"
#include "kit/session/startup.h"
#include "platform/dos/ascii.h"
#include "platform/dos/files.h"
#include "platform/fossil/driver.h"
#include "platform/process/termination.h"

namespace {

constexpr std::size_t LineCount = 11;

enum CommType { CommLocal = 0, CommSerial = 1, CommTelnet = 2 };

// ANSI, AVATAR, RIP and MaxGraphics terminals all take ANSI colour; ASCII
// and a number outside the list get plain text.
bool TakesAnsi(std::int16_t emulation) { return emulation >= 1 && emulation <= 4; }

// Line 1 and 2: a local call, or the caller on COM1, on the board's socket
// when the handle is one.
void TakeCommLines(std::string_view type_line, std::string_view handle_line) {
  const std::int16_t type = NumberValue(type_line);
  if (type == CommLocal) {
    Session.LocalMode = true;
    return;
  }
  if (type != CommSerial && type != CommTelnet) return;
  Session.LocalMode = false;
  Session.ComPort = 0;
  if (type != CommTelnet) return;
  // A descriptor is digits alone: -1 (no handle) or anything else names none.
  const std::int32_t handle = UserNumberValue(handle_line);
  if ((handle > 0 || handle_line == "0") && fossil::BindPortToSocket(0, handle)) {
    DebugLog(Cat({"The caller's line is socket ", NumberText(handle)}));
  }
}

}  // namespace

bool IsDoor32SysName(std::string_view path) {
  return dos::SameIgnoringCase(path.substr(DirectoryPart(path).size()), "DOOR32.SYS");
}

std::int32_t UserNumberValue(std::string_view line) {
  std::size_t start = 0, end = line.size();
  while (start < end && line[start] == ' ') ++start;
  while (end > start && line[end - 1] == ' ') --end;
  if (start == end) return 0;
  std::int64_t value = 0;
  for (std::size_t i = start; i < end; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    value = value * 10 + (line[i] - '0');
    if (value > INT32_MAX) return 0;
  }
  return static_cast<std::int32_t>(value);
}

void ReadDoor32Sys(std::string_view name) {
  DebugLog(Cat({"Looking for ", name}));
  CheckGivenDropFile(name, exit_code::DropFileMissing);
  if (!FileExists(name)) {
    DebugLog(Cat({"Could not find ", name}));
    proc::EndProcess(exit_code::DropFileMissing);
  }
  std::array<Text255, LineCount + 1> line;
  dos::TextFile file;
  OpenDropFile(file, name, exit_code::DropFileMissing);
  for (std::size_t k = 1; k <= LineCount; ++k) line[k] = file.ReadLine(255);
  file.Close();

  TakeDoorSysBoard();
  if (!line[4].empty()) Session.BbsName = line[4];
  TakeCommLines(line[1], line[2]);
  Session.BaudText = Cat({line[3], " BAUD,N,8,1"});
  Session.UserNumber = UserNumberValue(line[5]);
  TakeDoorSysUserName(line[6]);
  Session.UserLocation = "Unknown";
  Session.SecurityLevel = static_cast<std::uint16_t>(NumberValue(line[8]));
  Session.MinutesLeft = NumberValue(line[9]);
  Session.AnsiMode = TakesAnsi(NumberValue(line[10]));
  DebugLog("Succesfully read Door32.Sys");
}
