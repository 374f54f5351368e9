/*
 * Opens the sysop message file and appends lines to it in two styles: the Try functions return a
 * DOS error, while the others treat a failure as a run-time error.
 */
#include "app/message_file.h"

#include "app/check_run.h"
#include "app/notify/run_lines.h"
#include "kit/common/clock_text.h"
#include "platform/dos/errors.h"
#include "platform/process/termination.h"

int TryOpenMessageFile(dos::TextFile& file) {
  file.Assign(Check.MessageFileName);
  return file.TryAppendOrCreate();
}

void OpenMessageFile(dos::TextFile& file) { proc::IoCheck(TryOpenMessageFile(file)); }

void ReopenMessageFile(dos::TextFile& file) {
  file.Assign(Check.MessageFileName);
  file.Append();
}

void AppendMessageLine(std::string_view line) {
  dos::TextFile file;
  ReopenMessageFile(file);
  WriteRunLine(file, line);
  file.Close();
}

int TryAppendMessageLines(std::initializer_list<std::string_view> lines) {
  dos::TextFile file;
  int error = TryOpenMessageFile(file);
  for (std::string_view line : lines) {
    // Once one line fails, the rest are skipped, so no later line lands after a gap.
    if (error == 0) error = TryWriteRunLine(file, line);
  }
  // A failed open leaves nothing to close.
  const int closed = file.IsOpen() ? file.TryClose() : 0;
  return error != 0 ? error : closed;
}

Text255 TimeStamp() { return Cat({" at ", TimeText(), " on ", DateText()}); }
