/*
 * Decides where drop files are looked for and guards their reading. The directory and file
 * settings are turned into paths first; a reader then passes its path through EndUnlessFound,
 * OpenDropFile and ReadDropLines, in that order. Each of these either returns with its condition
 * met or ends the process with the reader's exit code, so readers need no error handling of their
 * own.
 */
#include "kit/session/drop_place.h"

#include <string>

#include "kit/common/exit_codes.h"
#include "kit/common/file_checks.h"
#include "kit/common/text.h"
#include "kit/session/startup.h"
#include "platform/dos/ascii.h"
#include "platform/dos/paths.h"
#include "platform/dos/settings.h"
#include "platform/process/termination.h"

namespace {

// The colon counts too, so "C:DOOR.SYS" has the directory part "C:" and the name "DOOR.SYS".
bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

}  // namespace

std::string DropDirectory(std::string_view path_param) {
  if (!path_param.empty()) return std::string(path_param);
  const std::string_view dir = dos::SettingValue("QU_DROPDIR");
  if (dir.empty()) return std::string();
  // At 254 characters there is still room for the closing backslash of the 255-character prefix. A
  // path_param has already returned above and is not measured here.
  if (dir.size() > DropDirectoryMost) {
    dos::ReportSettingProblem("QU_DROPDIR", dir,
                              std::to_string(dir.size()) + " characters long, and a drop directory may have at most " +
                                  std::to_string(DropDirectoryMost) + "; the door ends with exit code " +
                                  std::to_string(exit_code::DirectoryError));
    proc::EndProcess(exit_code::DirectoryError);
  }
  // The reader makes it its prefix, which ends the door with exit code 6
  // when the directory cannot be entered.
  const std::string why = dos::WhyNotFound(dir, true);
  // Only reports; the process ends later, when the reader calls DirPrefix on the returned name.
  if (!why.empty()) dos::ReportSettingProblem("QU_DROPDIR", dir, why + "; the door ends with exit code 6");
  return std::string(dir);
}

std::string BoardNodeDirectory(std::string_view name) {
  const std::string_view node = dos::SettingValue("SBBSNODE");
  // An overlong node directory is passed over without a report, unlike QU_DROPDIR. The empty test
  // must hold before dir.back() is used below.
  if (node.empty() || node.size() > DropDirectoryMost || !dos::SettingValue("QU_DROPDIR").empty() ||
      !dos::SettingValue("QU_DROPFILE").empty())
    return std::string();
  std::string dir(node);
  if (!IsSeparator(dir.back())) dir += '/';
  if (!FileExists(dir + std::string(name))) return std::string();
  DebugLog(Cat({"Drop file found in SBBSNODE ", node}));
  return dir;
}

std::string GivenDropFile() { return std::string(dos::SettingValue("QU_DROPFILE")); }

bool IsNamed(std::string_view path, std::string_view name) {
  // The length of the directory part is the offset of the name: "/bbs/node1/DOOR.SYS" has 11
  // characters of directory, leaving "DOOR.SYS" to compare.
  return dos::SameIgnoringCase(path.substr(DirectoryPart(path).size()), name);
}

bool IsDoorSysName(std::string_view path) { return IsNamed(path, "DOOR.SYS"); }

std::string DirectoryPart(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  return std::string(path.substr(0, end));
}

namespace {

[[noreturn]] void EndForDropFile(std::string_view name, std::string_view why, int exit_code) {
  dos::ReportFileProblem(name, std::string(why) + "; the door ends with exit code " + std::to_string(exit_code));
  proc::EndProcess(exit_code);
}

}  // namespace

void EndUnlessFound(std::string_view name, int exit_code) {
  if (FileExists(name)) return;
  DebugLog(Cat({"Could not find ", name}));
  proc::EndProcess(exit_code);
}

void OpenDropFile(dos::TextFile& file, std::string_view name, int exit_code) {
  // A directory, a FIFO or a device in its place, or a file the door may
  // not read, is no drop file: the door ends with the drop file's code.
  if (const std::string why = dos::WhyNotFound(name, false); !why.empty()) EndForDropFile(name, why, exit_code);
  // The checks above come before opening because opening a FIFO for reading can wait for a writer.
  file.Assign(name);
  file.Reset();
  // Only its first block is looked at: a file of 00h bytes is never read
  // through for a line end.
  if (file.Eof()) {
    file.Close();
    EndForDropFile(name, "it is empty", exit_code);
  }
  if (!file.StartsAsText()) {
    file.Close();
    EndForDropFile(name, "it is no text file (it holds 00h bytes)", exit_code);
  }
}

// Reports but never ends the door; the EndUnlessFound and OpenDropFile calls that follow in the
// readers do that. The exit code is added only for a missing file, as OpenDropFile reports its
// own.
void CheckGivenDropFile(std::string_view path, int exit_code) {
  const std::string why = dos::WhyNotFound(path, false);
  if (why.empty()) return;
  std::string reason = why;
  if (!FileExists(path)) reason += "; the door ends with exit code " + std::to_string(exit_code);
  dos::ReportSettingProblem("QU_DROPFILE", dos::SettingValue("QU_DROPFILE"), reason);
}

// Both bounds are included, so `lines` needs at least last + 1 elements. Reading starts at the
// file's current position, which the caller must have brought to line `first`.
void ReadDropLines(dos::TextFile& file, std::span<Text255> lines, std::size_t first, std::size_t last, int exit_code) {
  for (std::size_t k = first; k <= last; ++k) {
    lines[k] = file.ReadLine(255);
    if (file.StoppedInALine()) {
      file.Close();
      EndForDropFile(file.Name(), "it is no text file (a line of it has no end)", exit_code);
    }
  }
}
