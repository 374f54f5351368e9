#include "kit/session/exit_info.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kit/common/colours.h"
#include "kit/common/exit_codes.h"
#include "kit/common/file_checks.h"
#include "kit/common/fixed_text.h"
#include "kit/session/exit_info_copy.h"
#include "kit/session/exit_info_layouts.h"
#include "kit/session/session_state.h"
#include "kit/session/startup.h"
#include "kit/terminal/output.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/process/termination.h"

namespace {

using Record = std::vector<std::uint8_t>;

std::string_view Bytes(const Record& record) { return {reinterpret_cast<const char*>(record.data()), record.size()}; }

void Say(std::string_view line) { LocalLineColourBoth(colour::Black, colour::White, colour::Steady, line); }

// The first record of a file as records of `size` bytes.
Record ReadFirstRecord(std::string_view name, std::size_t size) {
  Record record(size, 0);
  dos::RecordFile file(name, size);
  file.Open();
  file.Read(record.data());
  file.Close();
  return record;
}

// The directory and base name of `name` with `extension` in place of its
// own, as DOS splits a name: the directory ends at the last backslash,
// slash or colon, the extension begins at the last dot after it.
Text255 WithExtension(std::string_view name, std::string_view extension) {
  const std::size_t dir_end = name.find_last_of("\\/:");
  const std::size_t base = dir_end == std::string_view::npos ? 0 : dir_end + 1;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < base) dot = name.size();
  return Cat({name.substr(0, dot), extension});
}

// Keeps the earlier file under its saved name. A file of that name already
// there is refused as a rename onto it is, with error 5.
void KeepEarlierFile(std::string_view saved_name, const Record& earlier) {
  int error = dos::TryCreateExclusive(saved_name, Bytes(earlier));
  if (error == dos::FileExistsError) error = dos::AccessDenied;
  proc::IoCheck(error);
}

Text255 ExitName(std::string_view base) { return Cat({Session.ExitPath, base}); }

}  // namespace

void ConvertRa004ExitInfo(std::string_view name) {
  if (!FileExists(name)) proc::EndProcess(exit_code::DropFileMissing);
  Say("\xFE Converting RA 0.04 EXITINFO.BBS to RA 1.xx format");
  DebugLog("Converting RA 0.04 Exitinfo.bbs to RA 1.xx");

  Record ra(ra1xx::Size, 0);
  const Record earlier = ReadFirstRecord(name, Ra004Layout.size);
  CarryFields(Ra004Layout, CarryWay::IntoRa, earlier, ra);

  const Text255 saved_name = WithExtension(name, ".RA0");
  KeepEarlierFile(saved_name, earlier);
  // The board's file stays as it was when the new one cannot be put in
  // place, and so must the directory: the copy made just now goes again, or
  // every later run would find it and be refused.
  if (const int error = dos::TryReplaceWhole(name, Bytes(ra)); error != 0) {
    dos::TryErase(saved_name);
    proc::IoCheck(error);
  }
  // Converted only once the new file is in place: an end before leaves the
  // board's own file, which the shutdown must not touch.
  Session.IsRa004 = true;
  Session.IsRa10x = false;
}

void ConvertQbbsExitInfo(std::string_view name) {
  Say("\xFE Converting QBBS V2.75 ExitInfo.Bbs to RA V1.00");
  DebugLog("Converting QBBS 2.75 Exitinfo.bbs to RA 1.xx");
  if (!FileExists(name)) {
    Say(" ");
    Say(Cat({"\x07 \xFE ", name, " Not Found!"}));
    proc::EndProcess(exit_code::DropFileMissing);
  }
  const Record earlier = ReadFirstRecord(name, QbbsLayout.size);

  DeleteIfExists(WithExtension(name, ".QCK"));
  KeepEarlierFile(WithExtension(name, ".qck"), earlier);

  Record ra(ra1xx::Size, 0);
  CarryFields(QbbsLayout, CarryWay::IntoRa, earlier, ra);
  dos::ReplaceWhole(name, Bytes(ra));
  Session.IsQbbs275 = true;
  Session.IsRa10x = false;
}

void RestoreRa004ExitInfo() {
  Say("\xFE Converting RA 1.xx EXITINFO.BBS back to RA 0.04 format");
  const Text255 name = ExitName("exitinfo.bbs");
  Record earlier(Ra004Layout.size, 0);
  const Record ra = ReadFirstRecord(name, ra1xx::Size);
  CarryFields(Ra004Layout, CarryWay::BackFromRa, ra, earlier);
  dos::ReplaceWhole(name, Bytes(earlier));
  // The saved file is not read: what the layout does not carry comes back
  // as 0.
  dos::Erase(ExitName("exitinfo.ra0"));
}

void RestoreQbbsExitInfo() {
  Say(" \xFE Converting RA V1.xx ExitInfo.Bbs back to QBBS V2.75");
  const Text255 saved_name = ExitName("exitinfo.qck");
  DebugLog("Reading EXITINFO.QCK");
  Record saved = ReadFirstRecord(saved_name, QbbsLayout.size);
  DebugLog("Reading Exitinfo.bbs");
  const Text255 name = ExitName("ExitInfo.Bbs");
  const Record ra = ReadFirstRecord(name, ra1xx::Size);
  DebugLog("Reading into QBBS 2.75 Exitinfo Record");
  CarryFields(QbbsLayout, CarryWay::BackFromRa, ra, saved);
  DebugLog("Updating QBBS 2.75 Exitinfo.qck");
  dos::ReplaceWhole(saved_name, Bytes(saved));
  // The delete and the rename are one step: the saved record replaces
  // EXITINFO.BBS whole, then the saved file goes.
  DebugLog("Deleting Exitinfo.bbs");
  DebugLog("Renaming Exitinfo.qck to Exitinfo.bbs");
  dos::ReplaceWhole(ExitName("exitinfo.bbs"), Bytes(saved));
  dos::Erase(saved_name);
  DebugLog("Done!");
}
