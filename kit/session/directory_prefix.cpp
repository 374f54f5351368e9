#include "kit/session/directory_prefix.h"

#include <string>

#include "kit/common/colours.h"
#include "kit/common/exit_codes.h"
#include "kit/session/session_state.h"
#include "kit/terminal/output.h"
#include "platform/dos/ascii.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/settings.h"
#include "platform/process/termination.h"

namespace {

// Could the directory be made current? Tested without changing the current
// directory: the drive must exist and the rest must name a directory that
// can be entered.
bool CanEnter(std::string_view name) {
  if (name.empty()) return true;
  if (name.size() >= 2 && name[1] == ':') {
    const char letter = dos::UpCase(name[0]);
    if (letter < 'A' || letter > 'Z' || !dos::DriveExists(letter - 'A')) return false;
    if (name.size() == 2) return true;
  }
  return dos::MayEnterDirectory(name);
}

// One line of the directory change message. Before the start-up has given
// the session its defaults and start stamps (a RASEM that cannot be entered)
// the output layer must not watch a session that has not begun, and end the
// process for what it finds there instead; the line then goes to the local
// screen only.
void DirectoryMessage(std::uint8_t foreground, std::string_view text) {
  if (Session.DefaultsSet) {
    PutLine(colour::Black, foreground, colour::Steady, text);
  } else {
    LocalLineColourBoth(colour::Black, foreground, colour::Steady, text);
  }
}

}  // namespace

Text255 DirPrefix(std::string_view name, const char* setting) {
  Text255 dir = name;
  if (!dir.empty() && dir.Back() == '\\') dir.Truncate(dir.size() - 1);

  std::string remembered;
  if (dos::GetCurrentDir(0, remembered) != 0) proc::EndProcess(exit_code::DirectoryError);

  if (!CanEnter(dir)) {
    if (setting != nullptr) {
      dos::ReportSettingProblem(setting, dos::SettingValue(setting),
                                dos::WhyNotFound(name, true) + "; the door ends with exit code 6");
    }
    DirectoryMessage(15, "A Directory Change error has occured trying to locate");
    DirectoryMessage(10, dir);
    proc::EndProcess(exit_code::DirectoryError);
  }
  Text255 result = dir;
  result += '\\';
  return result;
}
