#include "app/check_run.h"

#include <string>

#include "app/board_charset.h"
#include "app/checks/duplicate_check.h"
#include "app/checks/illegal_characters.h"
#include "app/checks/new_user.h"
#include "app/checks/sysop_lines.h"
#include "app/door_log.h"
#include "app/exit_report.h"
#include "app/message_file.h"
#include "app/notify/notify.h"
#include "app/notify/run_lines.h"
#include "app/run_output.h"
#include "app/setting_log.h"
#include "app/user_base_choice.h"
#include "kit/common/colours.h"
#include "kit/common/exit_codes.h"
#include "kit/common/text.h"
#include "kit/session/drop_files.h"
#include "kit/session/node_use.h"
#include "kit/session/session_state.h"
#include "kit/terminal/fossil_port.h"
#include "kit/terminal/input.h"
#include "kit/terminal/output.h"
#include "platform/dos/ascii.h"
#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "platform/dos/settings.h"
#include "platform/process/termination.h"

CheckRunState Check;

namespace {

constexpr std::string_view InUseName = "MIRABEX.ON";
constexpr std::string_view DoorTitle = "Mirabex";
constexpr const char* BusySetting = "MIRABEX_BUSY";
constexpr const char* BoardNodeSetting = "SBBSNNUM";

// MIRABEX_BUSY: "check" checks a new user who finds the door in use, for
// the sysop only; "skip" (the default) and anything else (named at
// start-up) sends him back unchecked.
bool ChecksWhenBusy() { return dos::SameIgnoringCase(dos::SettingValue(BusySetting), "check"); }

// The node: the first argument; without one, or with an empty one (a
// board's command line cut short), the node number Synchronet gives every
// program (SBBSNNUM), else 1. A node that is not the argument's is named in
// the door log with where it came from.
std::string RunNode(int argc, char** argv) {
  const bool given = argc > 1 && argv[1] != nullptr;
  const std::string_view argument = given ? std::string_view(argv[1]) : std::string_view();
  if (!argument.empty()) return std::string(argument);
  Session.ForceDorinfo1 = true;
  const std::string_view board_node = dos::SettingValue(BoardNodeSetting);
  const bool from_board = !board_node.empty() && dos::SettingValueProblem(BoardNodeSetting, board_node).empty();
  const std::string node = from_board ? std::string(board_node) : std::string("1");
  const std::string why = given ? "The node argument is empty" : "There is no node argument";
  if (from_board) {
    WriteDoorLogLine(why + ": node " + node + " taken from " + BoardNodeSetting);
  } else if (given) {
    WriteDoorLogLine(why + ": node 1 taken, as " + std::string(BoardNodeSetting) + " names no node either");
  }
  return node;
}

// Why a new user was turned away: "the door was in use on another node by
// Jane Doe", or, for a file the door did not write (a sysop's own notice),
// "the door was in use (MIRABEX.ON in place)".
std::string InUseWords() {
  if (Check.InUseHolder.empty()) return "the door was in use (" + Session.InUseFileName.Str() + " in place)";
  return "the door was in use on another node by " + Check.InUseHolder.Str();
}

void WriteCheckedLine() {
  dos::TextFile file;
  OpenMessageFile(file);
  WriteRunLine(file, "");
  WriteRunLine(file, Cat({"Checked New User ", NameCase(Session.UserName), TimeStamp()}));
  if (Check.TurnedAway) {
    WriteRunLine(file, Cat({NameCase(Session.UserName), " - Checked for the sysop only: ", InUseWords()}));
  }
  if (Session.StaleInUseRemoved) {
    WriteRunLine(file, Cat({"Removed stale ", Session.InUseFileName, " left by a run that had ended", TimeStamp()}));
  }
  file.Close();
}

// A new user sent back unchecked because the door was in use: 0, or the
// DOS error that kept the line out of the message file. The caller is shown
// the in-use file all the same.
int TryWriteInUseLine() {
  return TryAppendMessageLines(
      {"", Cat({NameCase(Session.UserName), " - Not checked: ", InUseWords(), TimeStamp()}).View()});
}

// The sysop's line, in the message file and on the local screen, for a user
// base that could not be read in full.
void WriteUnreadableLine(dos::TextFile& file) {
  const Text255 line = UnreadableListLine(NameCase(Session.UserName), TimeStamp());
  WriteRunLine(file, line);
  SysopScreenLine(line);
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

// What the caller is shown after a run without findings he was told of
// (none, when the run is for the sysop only).
void WelcomeCaller() {
  if (Check.SysopOnly) return;
  ColourLine(colour::LightMagenta, "Done checking your info.. thanks for waiting and welcome to");
  ColourLine(colour::Yellow, Session.BbsName);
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
    WriteRunLine(file, Cat({"No matches for new user ", name, TimeStamp()}));
  }
  WelcomeCaller();
  file.Close();
}

// "the user list user.lst could not be read (reason)"
std::string UnreadableWords(std::string_view how) {
  std::string words = "the user list " + UserBaseName().Str() + " could not be read" + std::string(how);
  if (!Check.UserListFault.empty()) words += " (" + Check.UserListFault.Str() + ")";
  return words;
}

// The checks and their closing lines; the outcome tells how far they came.
void RunChecks() {
  SetOutcome(CheckOutcome::Checking);
  FindNewUser();
  // Only a check for the sysop comes back from a new user who is not there.
  if (Check.Outcome == CheckOutcome::NotInBase) return;
  const bool new_user_found = !Check.UserListUnreadable;
  CheckDuplicates();
  CheckNameCharacters();
  if (!new_user_found) {
    SetOutcome(CheckOutcome::BaseUnreadable, UnreadableWords(""));
  } else if (Check.UserListUnreadable) {
    SetOutcome(CheckOutcome::CheckedInPart, UnreadableWords(" in full"));
  } else {
    SetOutcome(CheckOutcome::Checked);
  }

  // Findings of the extra checks are the sysop's alone: a caller who was
  // told of none sees the end of a run without findings.
  if (Check.FindingReported || Check.IllegalNameFound || Check.SysopOnlyFindings > 0) {
    WriteIncompleteCheck();
    if (!Check.CallerToldFinding) {
      WelcomeCaller();
    } else if (!Check.SysopOnly) {
      ColourLine(colour::LightMagenta, "All done");
    }
  } else {
    WriteNoMatches();
  }
}

// The door is in use on another node: the new user is shown its file and
// sent back. Before he is, the sysop message file says that he was not
// checked, or, with MIRABEX_BUSY=check, what the checks found.
[[noreturn]] void TurnAway() {
  Check.TurnedAway = true;
  Check.InUseHolder = InUseHolderName();
  if (!TryReadConfiguration()) {
    SetOutcome(CheckOutcome::InUse, InUseWords() + "; " + Check.ConfigurationFault.Str());
  } else if (Check.CheckWhenBusy) {
    Check.SysopOnly = true;
    WriteCheckedLine();
    RunChecks();
    Check.SysopOnly = false;
  } else {
    std::string words = InUseWords();
    if (const int error = TryWriteInUseLine(); error != 0)
      words += "; " + Check.MessageFileName.Str() + " not written " + NotDoneWords(error);
    SetOutcome(CheckOutcome::InUse, words);
  }
  // The sysop's report goes out while the caller reads the in-use notice.
  StartNotifying();
  ShowInUse();
  proc::EndProcess(exit_code::Normal);
}

}  // namespace

void SetOutcome(CheckOutcome outcome, std::string_view detail) {
  Check.Outcome = outcome;
  Check.OutcomeDetail = detail;
}

OutcomeFacts OutcomeOfThisRun() {
  OutcomeFacts facts;
  facts.Outcome = Check.Outcome;
  facts.Detail = Check.OutcomeDetail.Str();
  // The in-use words are the outcome's own detail for a user sent back unchecked.
  if (Check.TurnedAway && Check.Outcome != CheckOutcome::InUse) facts.TurnedAway = InUseWords();
  return facts;
}

std::string OutcomeText() { return OutcomeLogWords(OutcomeOfThisRun()); }

void NoteNotInBase(std::string_view base_name) {
  dos::TextFile file;
  OpenMessageFile(file);
  WriteRunLine(file,
               Cat({NameCase(Session.UserName), " - Not checked: not in the user list ", base_name, TimeStamp()}));
  file.Close();
  SetOutcome(CheckOutcome::NotInBase, Cat({"not in the user list ", base_name}));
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
  Session.DoorTitle = DoorTitle;
  Check.CheckWhenBusy = ChecksWhenBusy();

  Check.NodeText = RunNode(argc, argv);
  Session.BoardCharset = RunBoardCharset();
  Session.BoardCasesEveryLetter = RunCasesEveryLetter(Session.BoardCharset);
  GetDorinfo(Check.NodeText.View(), "");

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
  // A file found in place is the other node's: a remote caller is shown it
  // and goes back to the board, a local run is shown it and goes on without
  // holding the door, and neither end deletes the file (this process does
  // not hold it).
  if (FindInUse()) {
    if (!Session.LocalMode) TurnAway();
    ShowInUse();
  }

  ColourText(colour::LightMagenta, "Checking for duplicate information, please wait");
  PutLine(colour::Black, colour::LightMagenta, colour::Blinking, "......");
  NewLine();

  if (!TryReadConfiguration()) {
    SetOutcome(CheckOutcome::EndedBeforeCheck, Check.ConfigurationFault.View());
    proc::EndProcess(exit_code::ConfigurationMissing);
  }
  WriteCheckedLine();
  RunChecks();

  StartNotifying();
  ReturnPrompt();
  BackToBoard();
}
