#include "app/exit_report.h"

#include "app/check_run.h"
#include "app/door_log.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "kit/common/clock_text.h"
#include "kit/common/exit_codes.h"
#include "kit/common/file_checks.h"
#include "kit/common/text.h"
#include "kit/session/node_use.h"
#include "kit/session/session_state.h"
#include "kit/terminal/output.h"
#include "platform/dos/clock.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/dos/unicode_text.h"
#include "platform/process/termination.h"

namespace {

// "ORBELTA.ON", " Status.dat not found" and " Parvish.cfg not found" are
// the door's own texts, kept byte for byte as sysops know them: the name of
// a semaphore the door deletes at every end when it finds one, and the exit
// reasons shown for codes 7 and 8, whose words do not name what ended the
// run (a transmit error, a missing mirabex.cfg).
constexpr std::string_view ErrorLogName = "PROG_ERR.LOG";
constexpr std::string_view OrbeltaName = "ORBELTA.ON";

// Why the door ended, for the exit codes 0 to 9; codes 4 and 5 share their
// text.
struct ExitReason {
  exit_code::Code Code;
  std::string_view Text;
};

constexpr std::array<ExitReason, 10> ExitReasons = {{
    {exit_code::Normal, " \xFE Normal Exit"},
    {exit_code::CarrierLost, " \xFE Carrier Lost!"},
    {exit_code::TimeLimit, " \xFE Time Limit Exceeded"},
    {exit_code::Inactivity, " \xFE User inactivity timeout"},
    {exit_code::DorinfoMissing, " \xFE Dorinfo1.Def not found"},
    {exit_code::DropFileMissing, " \xFE Dorinfo1.Def not found"},
    {exit_code::DirectoryError, " \xFE Directory read/change error"},
    {exit_code::TransmitError, " \xFE Status.dat not found"},
    {exit_code::ConfigurationMissing, " \xFE Parvish.cfg not found"},
    {exit_code::FileNotFound, " \xFE File not found"},
}};

struct ErrorText {
  int Number;
  std::string_view Text;
};

constexpr std::array<ErrorText, 37> ErrorTexts = {{
    {2, " \xFE File not found"},
    {3, " \xFE Path not found"},
    {4, " \xFE Too many open files"},
    {5, " \xFE File access denied"},
    {6, " \xFE Bad file handle"},
    {12, " \xFE Bad file access code"},
    {15, " \xFE Bad drive number"},
    {16, " \xFE Can't remove current dir"},
    {17, " \xFE Can't rename across drives"},
    {100, " \xFE Disk read error, read past eof on Typed File"},
    {101, " \xFE Disk write error"},
    {102, " \xFE File not assigned"},
    {103, " \xFE File not open"},
    {104, " \xFE File not open for input"},
    {105, " \xFE File not open for output"},
    {106, " \xFE Bad numeric format"},
    {150, " \xFE Disk is write-protected"},
    {151, " \xFE Unknown diskette unit"},
    {152, " \xFE Drive not ready"},
    {153, " \xFE Unknown command"},
    {154, " \xFE CRC error in data"},
    {155, " \xFE Bad drive request structure length"},
    {156, " \xFE Disk seek error"},
    {157, " \xFE Unknown diskette type"},
    {158, " \xFE Sector not found"},
    {159, " \xFE Printer out of paper"},
    {160, " \xFE Device write fault"},
    {161, " \xFE Device read fault"},
    {162, " \xFE Hardware failure"},
    {200, " \xFE Division by zero"},
    {201, " \xFE Range check"},
    {202, " \xFE Stack overflow"},
    {203, " \xFE Heap overflow (Not enough memory to run)"},
    {204, " \xFE Bad pointer operation"},
    {205, " \xFE Floating point overflow"},
    {206, " \xFE Floating point underflow"},
    {207, " \xFE Bad floating point operation"},
}};

std::string_view ErrorClassLabel(std::int16_t number) {
  if (number >= 1 && number <= 99) return "DOS ERROR      :";
  if (number >= 100 && number <= 149) return "I/O ERROR      :";
  if (number >= 150 && number <= 199) return "CRITICAL ERROR :";
  if (number >= 200 && number <= 249) return "FATAL ERROR    :";
  return "UNKNOWN ERROR  :";
}

// The seven lines of a run-time error report, as the local screen shows
// them; the log drops the " \xFE " in front of all but the class line.
std::array<Text255, 7> ReportLines(std::int16_t code, proc::ErrorAddress address) {
  return {
      Cat({" \xFE Date : ", DateText(), " At ", TimeText()}),
      Text255(" \xFE Run-time error occurred"),
      Cat({" \xFE Exitcode = ", NumberText(code)}),
      ErrorClassText(code),
      Text255(" \xFE Address of error:"),
      Cat({" \xFE   Segment: ", HexWord(address.segment)}),
      Cat({" \xFE   Offset:  ", HexWord(address.offset)}),
  };
}

// The error log's failures never end the report: the door is still given
// free and the exit code stays the error's. 0, or the log's first error.
int ReportRunError(std::int16_t code, proc::ErrorAddress address) {
  dos::TextFile log(ErrorLogName);
  // Appended to, or created new: never emptied.
  int error = log.TryAppendOrCreate();
  for (const Text255& line : ReportLines(code, address)) {
    WriteLocal(line);
    WriteLocal("\r\n");
  }
  if (error != 0) return error;
  // Date and time are read again for the log.
  const std::array<Text255, 7> lines = ReportLines(code, address);
  for (std::size_t i = 0; i < lines.size() && error == 0; ++i) {
    // In the board's charset, as the sysop's other files.
    error = log.TryWriteLine(dos::TextIn(i == 3 ? lines[i].View() : lines[i].View().substr(3), dos::TextCharset::Cp437,
                                         Session.BoardCharset));
  }
  if (error == 0) error = log.TryFlush();
  const int closed = log.TryClose();
  return error != 0 ? error : closed;
}

// An exit report's text without its leading " \xFE ".
std::string_view Words(std::string_view text) {
  constexpr std::string_view Mark = " \xFE ";
  return text.starts_with(Mark) ? text.substr(Mark.size()) : text;
}

std::string_view ExitReasonText(int code) {
  for (const ExitReason& reason : ExitReasons) {
    if (reason.Code == code) return Words(reason.Text);
  }
  return "";
}

std::string ErrorWords(std::int16_t number) {
  std::string label(ErrorClassLabel(number));
  // "DOS ERROR      :" -> "DOS ERROR:"
  const std::size_t colon = label.find(':');
  std::string words = label.substr(0, label.find_last_not_of(' ', colon - 1) + 1) + ":";
  for (const ErrorText& row : ErrorTexts) {
    if (row.Number == number) return words + " " + std::string(Words(row.Text));
  }
  return words + " " + std::to_string(number);
}

}  // namespace

std::string NotDoneWords(int error) {
  for (const ErrorText& row : ErrorTexts) {
    if (row.Number != error) continue;
    std::string words(Words(row.Text));
    words[0] = static_cast<char>(words[0] - 'A' + 'a');
    return "(" + words + ")";
  }
  return "(error " + std::to_string(error) + ")";
}

namespace {

struct EndNotes {
  int error_log = 0;  // the error log could not be written
  int release = 0;    // the in-use file could not be deleted
};

// The door log's line for this end: node, caller, exit code and reason, the
// run-time error, whether the new user was checked, the findings, the run's time, and what went wrong on the
// way out.
std::string EndOfRunLine(int code, const std::optional<proc::ErrorAddress>& address, const EndNotes& notes) {
  const std::string_view node = Check.NodeText.empty() ? std::string_view("1") : Check.NodeText.View();
  const std::string_view caller = Session.UserName.empty() ? std::string_view("(unknown)") : Session.UserName.View();
  std::string line =
      "node " + std::string(node) + "  caller " + std::string(caller) + "  exit " + std::to_string(code & 0xFF);
  if (address) {
    char where[16];
    std::snprintf(where, sizeof where, "%04X:%04X", address->segment, address->offset);
    line += " Run-time error occurred: " + ErrorWords(static_cast<std::int16_t>(code)) + " at " + where;
  } else if (std::string_view reason = ExitReasonText(code & 0xFF); !reason.empty()) {
    line += " ";
    line += reason;
  }
  line += "  ";
  line += OutcomeText();
  line += "  findings " + std::to_string(Check.FindingCount);
  const std::int64_t ms = dos::CurrentClock().SteadyMs() - Check.StartMs;
  char took[32];
  std::snprintf(took, sizeof took, "  %lld.%02lld s", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000 / 10));
  line += took;
  if (Session.StaleInUseRemoved) line += "  stale " + std::string(Session.InUseFileName.View()) + " removed";
  if (int lost = LocalScreenLost()) line += "  local console lost " + NotDoneWords(lost);
  if (notes.error_log != 0) {
    line += "  " + std::string(ErrorLogName) + " not written " + NotDoneWords(notes.error_log);
  }
  if (notes.release != 0) line += "  in-use file not deleted " + NotDoneWords(notes.release);
  return line;
}

}  // namespace

Text255 HexWord(std::uint16_t value) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  Text255 text;
  for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xF];
  return text;
}

Text255 ErrorClassText(std::int16_t number) {
  for (const ErrorText& row : ErrorTexts) {
    if (row.Number == number) return Cat({ErrorClassLabel(number), row.Text});
  }
  return Cat({ErrorClassLabel(number), NumberText(number)});
}

namespace {

void ShowReason(std::uint8_t code) {
  for (const ExitReason& reason : ExitReasons) {
    if (reason.Code != code) continue;
    WriteLocal(reason.Text);
    WriteLocal("\r\n");
  }
}

}  // namespace

void ExitReport() {
  const std::optional<proc::ErrorAddress> address = proc::ErrorAddr();
  const int code = proc::ExitCode();
  EndNotes notes;
  // Every end gives the door free that should: a failing error log or a
  // failing deletion is noted in the door log, and never replaces the
  // code and the report of the end itself.
  if (!address) {
    ShowReason(static_cast<std::uint8_t>(code & 0xFF));
    if ((code & 0xFF) != exit_code::Normal) notes.release = TryReleaseInUse();
  } else {
    notes.error_log = ReportRunError(static_cast<std::int16_t>(code), *address);
    // A run that failed gives the door free again.
    notes.release = TryReleaseInUse();
  }
  proc::ClearErrorAddress();
  WriteDoorLogLine(EndOfRunLine(code, address, notes));
  // Tried and passed over, like the release: a file that cannot be deleted
  // never replaces the end's code.
  if (FileExists(OrbeltaName)) dos::TryErase(OrbeltaName);
}
