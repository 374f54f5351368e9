/*
 * Finds and reads DORINFO, and settles where EXITINFO.BBS belongs even when it will not be read.
 * ReadDorinfo builds both names together, since the drop directory or the given file's directory
 * decides them, and leaves them in the session as ExitPath and ExitInfoPath. ParseDorinfo works on
 * the lines alone; its result is applied last, after the optional EXITINFO.BBS step.
 */
#include "kit/session/dorinfo.h"

#include <string>

#include "kit/common/exit_codes.h"
#include "kit/common/text.h"
#include "kit/session/directory_prefix.h"
#include "kit/session/drop_place.h"
#include "kit/session/exit_info_read.h"
#include "kit/session/session_state.h"
#include "kit/session/startup.h"
#include "platform/dos/files.h"
#include "platform/dos/settings.h"
#include "platform/process/termination.h"

namespace {

// The separate case for an empty last name keeps a trailing space out of the full name.
Text255 FullName(std::string_view first, std::string_view last) {
  if (last.empty()) return NameCase(first);
  return NameCase(Cat({first, " ", last}));
}

// EXITINFO.BBS beside the drop file the board named (QU_DROPFILE): its
// directory is the session's exit path, when the name fits it. One that does
// not is needed only when EXITINFO.BBS is read: the door then names the
// setting and the limit in the door log and ends as without the drop file.
void TakeDirectoryOfGiven(std::string_view given, Text255& exit_info_name) {
  // DirectoryPart keeps the final separator, so the file name can be appended directly. The name
  // takes 12 characters: with a capacity of 255, a directory of 243 still fits and one of 244 does
  // not.
  const std::string directory = DirectoryPart(given);
  constexpr std::string_view ExitInfoName = "exitinfo.bbs";
  if (directory.size() + ExitInfoName.size() <= Text255::Capacity) {
    Session.ExitPath = directory;
    exit_info_name = Cat({Session.ExitPath, ExitInfoName});
    return;
  }
  // Without EXITINFO.BBS in use the long directory does no harm: ExitPath stays empty and the
  // caller's plain "exitinfo.bbs" stands.
  if (!Session.UseExitInfo) return;
  dos::ReportSettingProblem("QU_DROPFILE", given,
                            "its directory is " + std::to_string(directory.size()) +
                                " characters long, and EXITINFO.BBS beside it may have at most " +
                                std::to_string(Text255::Capacity) + " in all; the door ends with exit code " +
                                std::to_string(exit_code::DorinfoMissing));
  proc::EndProcess(exit_code::DorinfoMissing);
}

}  // namespace

DropValues ParseDorinfo(const DorinfoLines& lines) {
  DorinfoLines line;
  for (std::size_t k = 1; k < line.size(); ++k) line[k] = TrimLeading(TrimTrailing(lines[k]));
  DropValues values;
  values.BbsName = UpperText(line[1]);
  values.SysopFirstName = line[2];
  values.SysopLastName = line[3];
  values.SysopName = FullName(line[2], line[3]);
  TakePortLine(values, line[4], "");
  values.BaudText = line[5];
  values.UserFirstName = line[7];
  values.UserLastName = line[8];
  values.UserName = NameText(FullName(line[7], line[8]));
  values.UserLocation = line[9];
  // Only an exact "0" after trimming means plain text; an empty or missing line turns ANSI on.
  values.AnsiMode = !(line[10] == "0");
  values.SecurityLevel = static_cast<std::uint16_t>(NumberValue(line[11]));
  values.MinutesLeft = NumberValue(line[12]);
  return values;
}

void ReadDorinfo(std::string_view node_param, std::string_view path_param, std::string_view given) {
  // GetDorinfo looks at this after the reader returns, to choose the name of the online message
  // file.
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
    // A directory passed in keeps its claim on EXITINFO.BBS even when the drop file itself is
    // given elsewhere.
    if (path_param.empty()) TakeDirectoryOfGiven(given, exit_info_name);
    CheckGivenDropFile(name, exit_code::DorinfoMissing);
  }

  DebugLog(Cat({"Searching For ", name}));
  Session.ExitInfoPath = exit_info_name;
  EndUnlessFound(name, exit_code::DorinfoMissing);

  DorinfoLines lines;
  dos::TextFile file;
  OpenDropFile(file, name, exit_code::DorinfoMissing);
  DebugLog("Reading Dorinfo");
  ReadDropLines(file, lines, 1, 12, exit_code::DorinfoMissing);
  file.Close();
  const DropValues values = ParseDorinfo(lines);

  // The order matters: DORINFO's values are applied afterwards, so they win for every field that
  // ApplyDropValues sets.
  if (Session.UseExitInfo) ReadExitInfo(exit_info_name);
  ApplyDropValues(values);
}
