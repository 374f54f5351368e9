/*
 * Takes the caller's flags and screen length out of a 1493-byte EXITINFO record. ReadExitInfo
 * recognises the two older layouts by file size alone and has them converted before it opens the
 * file, since the read and the offsets in ParseExitInfoRecord fit one layout only. The raw record
 * stays in Session.ExitInfoRecord, and the parsed values go through ApplyExitInfoValues.
 */
#include "kit/session/exit_info_read.h"

#include "kit/common/exit_codes.h"
#include "kit/common/file_checks.h"
#include "kit/common/text.h"
#include "kit/session/drop_place.h"
#include "kit/session/exit_info.h"
#include "kit/session/exit_info_layouts.h"
#include "kit/session/flag_pictures.h"
#include "kit/session/startup.h"
#include "platform/dos/files.h"

ExitInfoValues ParseExitInfoRecord(std::span<const std::uint8_t, ExitInfoSize> record) {
  ExitInfoValues values;
  for (std::size_t set = 0; set < ra1xx::Flags.width; ++set) {
    values.FlagText[set] = FlagPicture(record[ra1xx::Flags.offset + set]);
  }
  const std::size_t at = ra1xx::ScreenLength.offset;
  // Low byte first: 19h 00h gives 25. A zero word leaves the value ExitInfoValues starts with.
  auto screen_length = static_cast<std::uint16_t>(record[at] | (record[at + 1] << 8));
  if (screen_length > 0) values.ScreenLength = static_cast<std::uint8_t>(screen_length & 0xFF);
  return values;
}

void ReadExitInfo(std::string_view name) {
  DebugLog(Cat({"Searching for ", name}));
  EndUnlessFound(name, exit_code::DropFileMissing);
  if (FileSize(name) == Ra004Layout.size) ConvertRa004ExitInfo(name);
  if (FileSize(name) == QbbsLayout.size) ConvertQbbsExitInfo(name);

  DebugLog("Reading EXITINFO.BBS");
  dos::RecordFile file(name, ExitInfoSize);
  file.Open();
  file.Read(Session.ExitInfoRecord.data());
  ApplyExitInfoValues(ParseExitInfoRecord(Session.ExitInfoRecord));
  file.Close();
}
