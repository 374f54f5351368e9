#include "kit/session/drop_files.h"

#include <span>
#include <string>

#include "kit/common/exit_codes.h"
#include "kit/common/file_checks.h"
#include "kit/common/text.h"
#include "kit/screen/sysop_screen.h"
#include "kit/session/directory_prefix.h"
#include "kit/session/door32_sys.h"
#include "kit/session/drop_place.h"
#include "kit/session/exit_info.h"
#include "kit/session/exit_info_layouts.h"
#include "kit/session/node_use.h"
#include "kit/session/session_state.h"
#include "kit/session/startup.h"
#include "kit/terminal/status_line.h"
#include "platform/dos/files.h"
#include "platform/dos/settings.h"
#include "platform/process/termination.h"

namespace {

constexpr std::array<Text8, 256> BuildFlagPictureTable() {
  std::array<Text8, 256> table{};
  for (int n = 0; n < 256; ++n) {
    Text8 row;
    for (int bit = 7; bit >= 0; --bit) row += ((n >> bit) & 1) != 0 ? 'X' : '-';
    table[static_cast<std::size_t>(n)] = row;
  }
  return table;
}

constexpr std::string_view ConnectionSuffix = " BAUD,N,8,1";

bool Holds(std::string_view line, std::string_view part) { return line.find(part) != std::string_view::npos; }

// The port line of DORINFO ("COM1") or of a GAP/PCBoard DOOR.SYS ("COM1:"):
// COM0 is a local call, COM1 to COM4 (looked for in that order, anywhere in
// the line) name the FOSSIL port 0 to 3; anything else changes nothing.
void TakePortLine(std::string_view line, std::string_view end) {
  std::string name = "COM0";
  name += end;
  if (Holds(line, name)) {
    Session.LocalMode = true;
    return;
  }
  for (int port = 1; port <= 4; ++port) {
    name = "COM";
    name += static_cast<char>('0' + port);
    name += end;
    if (Holds(line, name)) {
      Session.LocalMode = false;
      Session.ComPort = static_cast<std::uint8_t>(port - 1);
      return;
    }
  }
}

// Lines `first` to `last` of an open drop file into lines[first] to
// lines[last]. Missing lines read as empty texts.
void ReadLines(dos::TextFile& file, std::span<Text255> lines, std::size_t first, std::size_t last) {
  for (std::size_t k = first; k <= last; ++k) lines[k] = file.ReadLine(255);
}

Text255 FullName(std::string_view first, std::string_view last) {
  if (last.empty()) return NameCase(first);
  return NameCase(Cat({first, " ", last}));
}

// Lines 1 to 21 and the user number on line 26.
using DoorSysLines = std::array<Text255, 27>;

void ReadGapDoorSys(dos::TextFile& file, DoorSysLines& line) {
  DebugLog("Door.Sys is a GAP/PCBoard Style");
  ReadLines(file, line, 2, 26);
  TakeDoorSysBoard();
  TakeDoorSysUserName(line[10]);
  TakePortLine(line[1], ":");
  Session.BaudText = Cat({line[5], ConnectionSuffix});
  Session.MinutesLeft = NumberValue(line[19]);
  // A non-empty leading part of "GR".
  Session.AnsiMode = line[20] == "G" || line[20] == "GR";
  Session.UserLocation = line[11];
  Session.SecurityLevel = static_cast<std::uint16_t>(NumberValue(line[15]));
  Session.UserNumber = UserNumberValue(line[26]);
}

// Line 2 carries the port number: 0 is a local call; any other number n
// (its low 8 bits) is COMn, FOSSIL port n - 1, and ends local mode.
void TakePortNumber(std::string_view text) {
  auto number = static_cast<std::uint8_t>(static_cast<std::uint16_t>(NumberValue(text)) & 0xFF);
  if (number == 0) {
    Session.ComPort = 0;
    Session.LocalMode = true;
  } else {
    Session.ComPort = static_cast<std::uint8_t>(number - 1);
    Session.LocalMode = false;
  }
}

void ReadRaDoorSys(dos::TextFile& file, DoorSysLines& line) {
  DebugLog("Door.Sys is RemoteAccess Style");
  ReadLines(file, line, 2, 6);
  TakeDoorSysBoard();
  TakeDoorSysUserName(line[1]);
  TakePortNumber(line[2]);
  Session.BaudText = Cat({line[3], ConnectionSuffix});
  Session.MinutesLeft = NumberValue(line[4]);
  Session.AnsiMode = line[5] == "G";
  Session.UserLocation = "Unknown";
  Session.SecurityLevel = 0;
}

// `given`: the drop file the board named (QU_DROPFILE), or empty.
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
  if (!FileExists(name)) {
    DebugLog(Cat({"Could not find ", name}));
    proc::EndProcess(exit_code::DropFileMissing);
  }

  dos::TextFile file;
  OpenDropFile(file, name, exit_code::DropFileMissing);
  DoorSysLines line;
  line[1] = file.ReadLine(255);
  // "COM1:" and the like: the GAP/PCBoard style.
  if (line[1].size() >= 5 && line[1].At(5) == ':') {
    ReadGapDoorSys(file, line);
  } else {
    ReadRaDoorSys(file, line);
  }
  file.Close();
  DebugLog("Succesfully read Door.Sys");
}

void ReadExitInfo(std::string_view exit_info_name) {
  DebugLog(Cat({"Searching for ", exit_info_name}));
  if (!FileExists(exit_info_name)) {
    DebugLog(Cat({"Could not find ", exit_info_name}));
    proc::EndProcess(exit_code::DropFileMissing);
  }
  if (FileSize(exit_info_name) == Ra004Layout.size) ConvertRa004ExitInfo(exit_info_name);
  if (FileSize(exit_info_name) == QbbsLayout.size) ConvertQbbsExitInfo(exit_info_name);

  DebugLog("Reading EXITINFO.BBS");
  dos::RecordFile file(exit_info_name, ExitInfoSize);
  file.Open();
  file.Read(Session.ExitInfoRecord.data());
  const auto& record = Session.ExitInfoRecord;
  for (std::size_t set = 0; set < ra1xx::Flags.width; ++set) {
    Session.FlagText[set] = FlagPicture(record[ra1xx::Flags.offset + set]);
  }
  const std::size_t at = ra1xx::ScreenLength.offset;
  auto screen_length = static_cast<std::uint16_t>(record[at] | (record[at + 1] << 8));
  if (screen_length > 0) Session.ScreenLength = static_cast<std::uint8_t>(screen_length & 0xFF);
  file.Close();
}

// EXITINFO.BBS beside the drop file the board named (QU_DROPFILE): its
// directory is the session's exit path, when the name fits it. One that does
// not is needed only when EXITINFO.BBS is read: the door then names the
// setting and the limit in the door log and ends as without the drop file.
void TakeDirectoryOfGiven(std::string_view given, Text255& exit_info_name) {
  const std::string directory = DirectoryPart(given);
  constexpr std::string_view ExitInfoName = "exitinfo.bbs";
  if (directory.size() + ExitInfoName.size() <= Text255::Capacity) {
    Session.ExitPath = directory;
    exit_info_name = Cat({Session.ExitPath, ExitInfoName});
    return;
  }
  if (!Session.UseExitInfo) return;
  dos::ReportSettingProblem("QU_DROPFILE", given,
                            "its directory is " + std::to_string(directory.size()) +
                                " characters long, and EXITINFO.BBS beside it may have at most " +
                                std::to_string(Text255::Capacity) + " in all; the door ends with exit code " +
                                std::to_string(exit_code::DorinfoMissing));
  proc::EndProcess(exit_code::DorinfoMissing);
}

// `given`: the drop file the board named (QU_DROPFILE), or empty. EXITINFO.BBS
// is then looked for in the drop directory, or beside the given file.
void ReadDorinfo(std::string_view node_param, std::string_view path_param, std::string_view given) {
  Session.IsRa10x = true;

  std::string name = Cat({"dorinfo", Text2(node_param), ".def"}).Str();
  if (Session.ForceDorinfo1) name = "dorinfo1.def";

  Text255 exit_info_name = "exitinfo.bbs";
  Session.ExitPath.Clear();
  if (!path_param.empty()) {
    Session.ExitPath = DirPrefix(Text255(path_param));
    name = Cat({Session.ExitPath, name}).Str();
    exit_info_name = Cat({Session.ExitPath, "exitinfo.bbs"});
  }
  if (!given.empty()) {
    name = given;
    if (path_param.empty()) TakeDirectoryOfGiven(given, exit_info_name);
    CheckGivenDropFile(name, exit_code::DorinfoMissing);
  }

  DebugLog(Cat({"Searching For ", name}));
  Session.ExitInfoPath = exit_info_name;
  if (!FileExists(name)) {
    DebugLog(Cat({"Could not find ", name}));
    proc::EndProcess(exit_code::DorinfoMissing);
  }

  std::array<Text255, 13> line;
  dos::TextFile file;
  OpenDropFile(file, name, exit_code::DorinfoMissing);
  DebugLog("Reading Dorinfo");
  ReadLines(file, line, 1, 12);
  file.Close();
  for (std::size_t k = 1; k <= 12; ++k) line[k] = TrimLeading(TrimTrailing(line[k]));

  if (Session.UseExitInfo) ReadExitInfo(exit_info_name);

  Session.BbsName = UpperText(line[1]);
  Session.SysopFirstName = line[2];
  Session.SysopLastName = line[3];
  Session.SysopName = FullName(line[2], line[3]);
  TakePortLine(line[4], "");
  Session.BaudText = line[5];
  Session.UserFirstName = line[7];
  Session.UserLastName = line[8];
  Session.UserName = FullName(line[7], line[8]);
  Session.UserLocation = line[9];
  Session.AnsiMode = !(line[10] == "0");
  Session.SecurityLevel = static_cast<std::uint16_t>(NumberValue(line[11]));
  Session.MinutesLeft = NumberValue(line[12]);
}

// The decimal text of a fresh answer of FindCallerNode.
Text255 CallerNodeText() { return NumberText(FindCallerNode()); }

// The node's online message file, for the multi-node functions. Each use of
// the board directory and of the caller's node asks afresh, in the order
// the name is built.
void NameOnlineMessageFile() {
  Session.OnlineMessageName.Clear();
  if (Session.IsRa10x && Session.MultiNodeOn) {
    Session.IsRa110 = true;
    // USERON.BBS of 67-byte records is RemoteAccess 1.0x.
    if (FileSize(Cat({BbsDirectory(), "useron.bbs"})) % 67 == 0) Session.IsRa110 = false;
    Text45 directory = BbsDirectory();
    Session.OnlineMessageName = Cat({directory, "node0", CallerNodeText(), ".ra"});
    if (Session.IsRa110) {
      Text45 place = Session.SemaphorePath;
      if (place.empty()) place = BbsDirectory();
      Session.OnlineMessageName = Cat({place, "node", CallerNodeText(), ".ra"});
    }
  }
  if (Session.IsQbbs275 && Session.MultiNodeOn) {
    Text45 directory = BbsDirectory();
    Session.OnlineMessageName = Cat({directory, "node0", CallerNodeText(), ".dat"});
  }
}

}  // namespace

// The board and sysop texts every DOOR.SYS gets.
void TakeDoorSysBoard() {
  Session.BbsName = "BBS";
  Session.SysopFirstName = "Sysop";
  Session.SysopLastName.Clear();
  Session.SysopName = "Sysop";
}

// UserName, and the first and last names split from it at its first space.
void TakeDoorSysUserName(std::string_view line) {
  Session.UserName = NameCase(line);
  std::string_view name = Session.UserName.View();
  std::size_t space = name.find(' ');
  if (space != std::string_view::npos && space > 0) {
    Session.UserFirstName = name.substr(0, space);
  } else {
    Session.UserFirstName = name;
  }
  if (space != std::string_view::npos) {
    Session.UserLastName = name.substr(space + 1);
  } else {
    Session.UserLastName = name;
  }
}

const std::array<Text8, 256> FlagPictureTable = BuildFlagPictureTable();

Text8 FlagPicture(std::uint8_t flags) {
  const Text8& row = FlagPictureTable[flags];
  Text8 picture;
  for (std::size_t k = 8; k >= 1; --k) picture += static_cast<char>(row.At(k));
  return picture;
}

void GetDorinfo(std::string_view node_param, std::string_view path_param) {
  const std::string path = DropDirectory(path_param);
  const std::string given = GivenDropFile();
  if (!given.empty() && IsDoor32SysName(given)) {
    ReadDoor32Sys(given);
  } else if (!given.empty() ? IsDoorSysName(given) : Session.UseDoorSys) {
    ReadDoorSys(path, given);
  } else {
    ReadDorinfo(node_param, path, given);
  }

  if (Session.StatusLineOn) DrawStatusLine();
  if (Session.IsRa10x) DebugLog("Assigning Online Message Name for RA 1.xx");
  if (Session.IsQbbs275) DebugLog("Assigning Online Message Name for QBBS 2.75");
  NameOnlineMessageFile();
  if (Session.IsQbbs275 || Session.IsRa10x) DebugLog(Cat({"Message name = ", Session.OnlineMessageName}));
  DebugLog("GetDorinfo completed successfully!");
  if (Session.ShowSysopScreen && Session.UseExitInfo) ShowSysopInfo();
  BuildStatusPages();
}
