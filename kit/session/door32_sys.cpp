#include "kit/session/door32_sys.h"

#include "kit/common/exit_codes.h"
#include "kit/common/text.h"
#include "kit/session/door_sys.h"
#include "kit/session/drop_place.h"
#include "kit/session/startup.h"
#include "platform/dos/files.h"

namespace {

enum CommType { CommLocal = 0, CommSerial = 1, CommTelnet = 2 };

// ANSI, AVATAR, RIP and MaxGraphics terminals all take ANSI colour; ASCII
// and a number outside the list get plain text.
bool TakesAnsi(std::int16_t emulation) { return emulation >= 1 && emulation <= 4; }

// Line 1 and 2: a local call, or the caller on COM1, on the board's socket
// when the handle is one.
void TakeCommLines(DropValues& values, std::string_view type_line, std::string_view handle_line) {
  const std::int16_t type = NumberValue(type_line);
  if (type == CommLocal) {
    values.LocalMode = true;
    return;
  }
  if (type != CommSerial && type != CommTelnet) return;
  values.LocalMode = false;
  values.ComPort = 0;
  if (type != CommTelnet) return;
  // A descriptor is digits alone: -1 (no handle) or anything else names none.
  const std::int32_t handle = UserNumberValue(handle_line);
  if (handle > 0 || handle_line == "0") values.CallerSocket = handle;
}

}  // namespace

bool IsDoor32SysName(std::string_view path) { return IsNamed(path, "DOOR32.SYS"); }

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

DropValues ParseDoor32Sys(const Door32SysLines& line) {
  DropValues values;
  TakeDoorSysBoard(values);
  if (!line[4].empty()) values.BbsName = line[4];
  TakeCommLines(values, line[1], line[2]);
  values.BaudText = Cat({line[3], ConnectionSuffix});
  values.UserNumber = UserNumberValue(line[5]);
  TakeDoorSysUserName(values, line[6]);
  values.UserLogin = line[7];
  values.UserLocation = "Unknown";
  values.SecurityLevel = static_cast<std::uint16_t>(NumberValue(line[8]));
  values.MinutesLeft = NumberValue(line[9]);
  values.AnsiMode = TakesAnsi(NumberValue(line[10]));
  return values;
}

void ReadDoor32Sys(std::string_view name) {
  DebugLog(Cat({"Looking for ", name}));
  CheckGivenDropFile(name, exit_code::DropFileMissing);
  EndUnlessFound(name, exit_code::DropFileMissing);
  Door32SysLines lines;
  dos::TextFile file;
  OpenDropFile(file, name, exit_code::DropFileMissing);
  ReadDropLines(file, lines, 1, lines.size() - 1, exit_code::DropFileMissing);
  file.Close();

  ApplyDropValues(ParseDoor32Sys(lines));
  DebugLog("Succesfully read Door32.Sys");
}
