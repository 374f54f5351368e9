#include "app/check_run.h"

#include "app/exit_report.h"
#include "app/notify/notify.h"
#include "app/notify/run_lines.h"
#include "app/setting_log.h"
#include "app/user_list.h"
#include "kit/common/clock_text.h"
#include "kit/common/colours.h"
#include "kit/common/exit_codes.h"
#include "kit/common/text.h"
#include "kit/session/drop_files.h"
#include "kit/session/node_use.h"
#include "kit/session/session_state.h"
#include "kit/terminal/fossil_port.h"
#include "kit/terminal/input.h"
#include "kit/terminal/output.h"
#include "platform/dos/clock.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/process/termination.h"

CheckRunState Check;

namespace {

constexpr std::string_view ConfigFileName = "mirabex.cfg";
constexpr std::string_view InUseName = "MIRABEX.ON";

// The sysop message file, opened for appending in two tries: as an existing
// file first, then reopened for appending; only a file that does not exist is
// created. (A file that exists but cannot be read is appended to, never
// emptied: it holds the sysop's earlier lines.)
void OpenMessageFile(dos::TextFile& file) {
  file.Assign(Check.MessageFileName);
  if (file.TryReset() == dos::FileNotFound) {
    // Created only when nobody else created it at the same moment; a file
    // another node created meanwhile is appended to like any other.
    const int created = file.TryCreateNew();
    if (created != dos::FileExistsError) {
      proc::IoCheck(created);
      return;
    }
  }
  if (file.IsOpen()) file.Close();
  file.Append();  // a failure here is a run-time error, never an emptied file
}

// " at " + time + " on " + date, read now.
Text255 Stamp() { return Cat({" at ", TimeText(), " on ", DateText()}); }

void WriteCheckedLine() {
  dos::TextFile file;
  OpenMessageFile(file);
  WriteRunLine(file, "");
  WriteRunLine(file, Cat({"Checked New User ", NameCase(Session.UserName), Stamp()}));
  if (Session.StaleInUseRemoved) {
    WriteRunLine(file, Cat({"Removed stale ", Session.InUseFileName, " left by a run that had ended", Stamp()}));
  }
  file.Close();
}

// The sysop's line, in the message file and on the local screen, for a user
// base that could not be read in full.
void WriteUnreadableLine(dos::TextFile& file) {
  const Text255 line = UnreadableListLine(NameCase(Session.UserName), Stamp());
  WriteRunLine(file, line);
  LocalLineColourBoth(colour::Black, colour::LightRed, colour::Steady, line);
}

// After findings, a user base that stopped partway is told too: the new
// user was not checked against every user.
void WriteIncompleteCheck() {
  if (!Check.UserListUnreadable) return;
  dos::TextFile file;
  OpenMessageFile(file);
  WriteUnreadableLine(file);
  file.Close();
}

// The end of a run without findings. When the user list could not be read
// the sysop is told that, not that the new user had no matches.
void WriteNoMatches() {
  const Text255 name = NameCase(Session.UserName);
  dos::TextFile file;
  OpenMessageFile(file);
  WriteRunLine(file, "");
  if (Check.UserListUnreadable) {
    WriteUnreadableLine(file);
  } else {
    WriteRunLine(file, Cat({"No matches for new user ", name, Stamp()}));
  }
  ColourLine(colour::LightMagenta, "Done checking your info.. thanks for waiting and welcome to");
  ColourLine(colour::Yellow, Session.BbsName);
  file.Close();
}

void MoveToCentre(std::size_t length) { CursorTo(LocalCursorRow(), CentreColumn(length)); }

}  // namespace

void ColourLine(std::uint8_t foreground, std::string_view text) {
  PutLine(colour::Black, foreground, colour::Steady, text);
}

void ColourText(std::uint8_t foreground, std::string_view text) {
  PutText(colour::Black, foreground, colour::Steady, text);
}

std::uint8_t CentreColumn(std::size_t length) { return static_cast<std::uint8_t>(40 - static_cast<int>(length / 2)); }

void CentredLine(std::uint8_t foreground, std::string_view text) {
  MoveToCentre(text.size());
  ColourLine(foreground, text);
}

void CentredText(std::uint8_t foreground, std::string_view text) {
  MoveToCentre(text.size());
  ColourText(foreground, text);
}

Text255 WithTrailingBackslash(std::string_view line) {
  Text255 dir = line;
  if (dir.empty() || dir.Back() != '\\') dir += '\\';
  return dir;
}

Text255 UserListName() { return Cat({Check.UserListDir, "user.lst"}); }

void ReadConfiguration() {
  dos::TextFile config(ConfigFileName);
  if (config.TryReset() != 0) proc::EndProcess(exit_code::ConfigurationMissing);
  Check.ConfigDir = WithTrailingBackslash(config.ReadLine(255));
  Check.UserListDir = WithTrailingBackslash(config.ReadLine(255));
  Check.MessageDir = WithTrailingBackslash(config.ReadLine(255));
  Check.MessageTag = config.ReadLine(255);
  config.Close();
  Check.MessageFileName = Cat({Check.MessageDir, "user", Check.MessageTag, ".msg"});
}

void ReturnPrompt() {
  const Text255 prompt = Cat({"Press any key to return to ", Session.BbsName});
  CentredText(colour::LightGreen, prompt);
  GetKey();
  for (std::size_t i = 0; i < prompt.size(); ++i) {
    dos::Delay(10);
    EraseBack(' ');
  }
  NewLine();
}

void BackToBoard() {
  CentredLine(colour::LightMagenta, Cat({"Now back to ", Session.BbsName}));
  NewLine();
  ColourText(colour::LightGrey, ".");
  EraseBack(' ');
  ReleaseInUse();
  DeinitFossil();
  proc::EndProcess(exit_code::Normal);
}

void CheckRun(int argc, char** argv) {
  Check.StartMs = dos::CurrentClock().SteadyMs();
  Session.ExitHook = ExitReport;
  SetUpNotifying();

  Session.IsRa10x = false;
  Session.IsRa004 = false;
  Session.IsQbbs275 = false;
  Session.UseExitInfo = false;

  std::string_view node = "1";
  if (argc > 1 && argv[1] != nullptr) {
    node = argv[1];
  } else {
    Session.ForceDorinfo1 = true;
  }
  Check.NodeText = node;
  GetDorinfo(node, "");

  if (InitFossil()) {
    WriteLocal("\xFE Fossil Driver Active!\r\n");
  } else {
    WriteLocal("\x07\xFE Fossil driver not detected!\r\n");
  }
  if (Session.DesqviewPresent) WriteLocal("\xFE Desqview detected.\r\n");
  // The start-up, the drop file and the line have read their settings.
  LogSettingProblems();

  SendColour(colour::Black, colour::LightGrey, colour::Steady);
  ClearScreen();

  Session.InUseFileName = InUseName;
  // A file found in place is the other node's: a remote caller goes back to
  // the board, a local run goes on without holding the door, and neither
  // end deletes the file (this process does not hold it).
  if (CheckInUse() && !Session.LocalMode) proc::EndProcess(exit_code::Normal);

  ColourText(colour::LightMagenta, "Checking for duplicate information, please wait");
  PutLine(colour::Black, colour::LightMagenta, colour::Blinking, "......");
  NewLine();

  ReadConfiguration();
  WriteCheckedLine();

  FindNewUser();
  CheckDuplicates();
  CheckNameCharacters();

  if (Check.FindingReported || Check.IllegalNameFound) {
    WriteIncompleteCheck();
    ColourLine(colour::LightMagenta, "All done");
  } else {
    WriteNoMatches();
  }

  StartNotifying();
  ReturnPrompt();
  BackToBoard();
}
