#include "kit/common/file_checks.h"

#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "platform/process/termination.h"

bool FileExists(std::string_view name) {
  dos::FoundEntry entry;
  // The whole name: one from a setting may be longer than a DOS path.
  return dos::FindFirst(name, 63, entry) == 0;
}

std::uint32_t FileSize(std::string_view name) {
  dos::FoundEntry entry;
  if (dos::FindFirst(name, dos::AttrArchive, entry) != 0) return 0;
  return entry.size;
}

void DeleteIfExists(std::string_view name) {
  if (FileExists(name)) proc::IoCheck(dos::TryErase(name));
}
