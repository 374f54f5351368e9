/*
 * Turns either style of DOOR.SYS into session values in two steps. ReadDoorSys settles the path,
 * opens the file and lets its first line choose the parser. The parser fills a DropValues from
 * lines indexed by their number in the file, without touching the session, and ApplyDropValues
 * then stores the result. The board and user name helpers fill the fields that the DOOR32.SYS
 * parser also needs.
 */
#include "kit/session/door_sys.h"

#include <string>

#include "kit/common/exit_codes.h"
#include "kit/common/text.h"
#include "kit/session/directory_prefix.h"
#include "kit/session/door32_sys.h"
#include "kit/session/drop_place.h"
#include "kit/session/startup.h"
#include "platform/dos/files.h"

namespace {

// Line 2 carries the port number: 0 is a local call; any other number n
// (its low 8 bits) is COMn, FOSSIL port n - 1, and ends local mode.
void TakePortNumber(DropValues& values, std::string_view text) {
  // Only the low byte counts: 258 becomes 2 and so port 1, while 256 becomes 0 and is a local
  // call.
  auto number = static_cast<std::uint8_t>(static_cast<std::uint16_t>(NumberValue(text)) & 0xFF);
  if (number == 0) {
    values.ComPort = 0;
    values.LocalMode = true;
  } else {
    values.ComPort = static_cast<std::uint8_t>(number - 1);
    values.LocalMode = false;
  }
}

}  // namespace

void TakeDoorSysBoard(DropValues& values) {
  values.BbsName = "BBS";
  values.SysopFirstName = "Sysop";
  values.SysopLastName.Clear();
  values.SysopName = "Sysop";
}

void TakeDoorSysUserName(DropValues& values, std::string_view line) {
  values.UserName = NameText(NameCase(line));
  // A view into values.UserName, so that field must stay unchanged until both parts are copied.
  // "Ann Lee Roe" splits into "Ann" and "Lee Roe"; a name without a space becomes both first and
  // last name.
  std::string_view name = values.UserName.View();
  std::size_t space = name.find(' ');
  if (space != std::string_view::npos && space > 0) {
    values.UserFirstName = name.substr(0, space);
  } else {
    values.UserFirstName = name;
  }
  if (space != std::string_view::npos) {
    values.UserLastName = name.substr(space + 1);
  } else {
    values.UserLastName = name;
  }
}

namespace {

// The port alone, without its colon ("COM1"), as WWIV writes it.
bool IsBarePort(std::string_view line) {
  return line.size() == 4 && line.starts_with("COM") && line[3] >= '0' && line[3] <= '9';
}

}  // namespace

bool IsGapDoorSys(std::string_view first_line) {
  return (first_line.size() >= 5 && first_line[4] == ':') || IsBarePort(first_line);
}

DropValues ParseGapDoorSys(const DoorSysLines& line) {
  DropValues values;
  TakeDoorSysBoard(values);
  TakeDoorSysUserName(values, line[10]);
  // The ending must match the line's form: searching a bare "COM1" for "COM1:" would find nothing
  // and leave both LocalMode and ComPort unset.
  TakePortLine(values, line[1], IsBarePort(line[1]) ? "" : ":");
  values.BaudText = Cat({line[5], ConnectionSuffix});
  values.MinutesLeft = NumberValue(line[19]);
  // A non-empty leading part of "GR".
  values.AnsiMode = line[20] == "G" || line[20] == "GR";
  values.UserLocation = line[11];
  values.SecurityLevel = static_cast<std::uint16_t>(NumberValue(line[15]));
  values.UserNumber = UserNumberValue(line[26]);
  values.UserLogin = line[DoorSysLoginLine];
  return values;
}

// UserNumber stays unset here, so the session keeps the number it had; UserLogin stays empty and
// replaces the session's login.
DropValues ParseRaDoorSys(const DoorSysLines& line) {
  DropValues values;
  TakeDoorSysBoard(values);
  TakeDoorSysUserName(values, line[1]);
  TakePortNumber(values, line[2]);
  values.BaudText = Cat({line[3], ConnectionSuffix});
  values.MinutesLeft = NumberValue(line[4]);
  values.AnsiMode = line[5] == "G";
  values.UserLocation = "Unknown";
  values.SecurityLevel = 0;
  return values;
}

void ReadDoorSys(std::string_view path_param, std::string_view given) {
  std::string name = "door.sys";
  if (!given.empty()) {
    name = given;
    DebugLog(Cat({"Looking for ", name}));
    CheckGivenDropFile(name, exit_code::DropFileMissing);
  } else if (!path_param.empty()) {
    Text255 prefix = DirPrefix(Text255(path_param));
    name = Cat({prefix, "door.sys"}).Str();
    DebugLog(Cat({"Looking for ", name}));
  }
  EndUnlessFound(name, exit_code::DropFileMissing);

  dos::TextFile file;
  OpenDropFile(file, name, exit_code::DropFileMissing);
  DoorSysLines lines;
  lines[1] = file.ReadLine(255);
  if (IsGapDoorSys(lines[1])) {
    DebugLog("Door.Sys is a GAP/PCBoard Style");
    ReadDropLines(file, lines, 2, DoorSysLoginLine, exit_code::DropFileMissing);
    ApplyDropValues(ParseGapDoorSys(lines));
  } else {
    DebugLog("Door.Sys is RemoteAccess Style");
    ReadDropLines(file, lines, 2, 6, exit_code::DropFileMissing);
    ApplyDropValues(ParseRaDoorSys(lines));
  }
  file.Close();
  DebugLog("Succesfully read Door.Sys");
}
