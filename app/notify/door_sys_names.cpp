#include "app/notify/door_sys_names.h"

#include "kit/session/drop_place.h"
#include "platform/dos/ascii.h"
#include "platform/dos/text_file.h"

namespace {

constexpr int SysopLine = 35;
constexpr int LoginLine = 36;
// Around a name: spaces (a tab is the name's).
constexpr std::string_view NameBlanks = " ";

}  // namespace

DoorSysNames ReadDoorSysNames(std::string_view path) {
  DoorSysNames names;
  dos::TextFile file(path);
  if (file.TryReset() != 0) return names;
  std::string line;
  for (int number = 1; number <= LoginLine; ++number) {
    // A file that ends early keeps what was read: with 35 lines, Sysop is set and Login stays
    // empty.
    if (file.Eof() || file.TryReadLine(line) != 0) break;
    if (number == SysopLine) {
      names.Sysop = dos::WithoutBlanksAround(line, NameBlanks);
      // Compared after trimming, so " n/a " counts too.
      if (dos::SameIgnoringCase(names.Sysop, "N/A")) names.Sysop.clear();
    } else if (number == LoginLine) {
      names.Login = dos::WithoutBlanksAround(line, NameBlanks);
    }
  }
  file.TryClose();
  return names;
}

DoorSysNames DoorSysNamesOfThisRun() {
  const std::string given = GivenDropFile();
  if (given.empty() || !IsDoorSysName(given)) return DoorSysNames{};
  return ReadDoorSysNames(given);
}
