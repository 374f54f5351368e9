#include "kit/session/node_use.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "kit/common/exit_codes.h"
#include "kit/common/file_checks.h"
#include "kit/common/fixed_text.h"
#include "kit/common/text.h"
#include "kit/screen/display_file.h"
#include "kit/session/session_state.h"
#include "kit/session/startup.h"
#include "kit/terminal/input.h"
#include "kit/terminal/output.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/dos/held_files.h"
#include "platform/dos/plain_text.h"
#include "platform/process/termination.h"

namespace {

// USERON.BBS record sizes: QuickBBS 2.75, RemoteAccess 1.0x and 1.10.
constexpr std::size_t QbbsUseronRecord = 66;
constexpr std::size_t Ra10xUseronRecord = 67;
constexpr std::size_t Ra110UseronRecord = 104;

Text255 UseronName() { return Cat({BbsDirectory(), "useron.bbs"}); }

// The name a USERON.BBS record begins with: a length byte and the
// characters, within the record.
std::string_view LeadingName(const std::vector<unsigned char>& record) {
  std::size_t length = std::min<std::size_t>(record[0], record.size() - 1);
  return std::string_view(reinterpret_cast<const char*>(record.data()) + 1, length);
}

// The in-use file: five lines, the last one ending with the 01h that makes
// the display file viewer wait for Enter. The first names the door and the
// caller, with no control byte; the other four are always the same
// (InUseTail).
constexpr std::string_view PlayedBy = " is currently being played by ";
constexpr std::string_view OnAnotherNode = " on another node.";
constexpr std::string_view InUseTail = "\r\n \r\nPlease Try Again Later...\r\n \r\nHit RETURN to continue :\x01\r\n";

std::string InUseText() {
  // The title and the name as plain text: a control byte in them would break
  // the file's lines or reach the next caller's terminal.
  std::string text = dos::PlainText(Cat({Session.DoorTitle, PlayedBy, Session.UserName, OnAnotherNode}).View());
  text += InUseTail;
  return text;
}

// In place of an in-use file that is no regular file (a link to another
// file, a FIFO, a device), which is never opened: the door's own notice,
// without a holder's name, and the wait for RETURN.
void ShowInUseNotice() {
  PutLine(0, 15, 0, dos::PlainText(Cat({Session.DoorTitle, " is currently being played on another node."}).View()));
  PutLine(0, 15, 0, " ");
  PutLine(0, 15, 0, "Please Try Again Later...");
  PutLine(0, 15, 0, " ");
  PutText(0, 15, 0, "Hit RETURN to continue :");
  while (GetKey() != '\r') {
  }
  NewLine();
}

// Exactly the five lines InUseText writes, whatever the title and the name.
bool IsInUseText(std::string_view content) {
  const std::string_view rest = InUseTail;
  if (!content.ends_with(rest)) return false;
  const std::string_view first = content.substr(0, content.size() - rest.size());
  return first.find_first_of("\r\n") == std::string_view::npos && first.find(PlayedBy) != std::string_view::npos &&
         first.ends_with(OnAnotherNode);
}

}  // namespace

std::int16_t FindCallerNode() {
  if (!(Session.IsRa10x || Session.IsQbbs275) || !Session.MultiNodeOn) return 1;
  std::int16_t answer = -1;

  std::size_t record_size = QbbsUseronRecord;
  if (!Session.IsQbbs275) {
    Session.IsRa110 = true;
    if (FileSize(UseronName()) % 67 == 0) Session.IsRa110 = false;
    record_size = Session.IsRa110 ? Ra110UseronRecord : Ra10xUseronRecord;
  }

  dos::RecordFile useron(UseronName(), record_size);
  if (useron.TryOpen() != 0) return 0;
  const Text255 caller = UpperText(Session.UserName);
  std::vector<unsigned char> record(record_size);
  const std::uint32_t count = useron.RecordCount();
  // The last matching record wins.
  for (std::uint32_t number = 1; number <= count; ++number) {
    useron.Read(record.data());
    if (UpperText(LeadingName(record)) == caller) answer = static_cast<std::int16_t>(number);
  }
  useron.Close();
  return answer;
}

void CheckOnlineMessage() {
  if (Session.IsRa10x || Session.IsQbbs275) {
    Session.OnlineMessageWaiting = FileExists(Session.OnlineMessageName);
  } else {
    Session.OnlineMessageWaiting = false;
  }
}

void CheckRaxit() {
  if (!(Session.IsRa10x && Session.RaxitCheckOn)) return;
  // RAXIT followed by the node number without a leading zero: RAXIT1.*.
  Text45 pattern = Cat({Session.SemaphorePath, "RAXIT"});
  const Text2& node = Session.NodeTwoDigit;
  if (!node.empty() && node.At(1) == '0') {
    pattern += node.View().substr(1, 1);
  } else {
    pattern += node.View();
  }
  pattern += ".*";
  if (FileExists(pattern)) proc::EndProcess(exit_code::ConfigurationMissing);
}

bool FindInUse() {
  Session.InUseIsNoFile = false;
  Session.InUseText.reset();
  if (Session.InUseFileName.empty()) return false;
  // A few looks at most: each one that does not settle it saw another run
  // take or give up the door at that moment.
  for (int look = 0; look < 4; ++look) {
    if (FileExists(Session.InUseFileName)) {
      const dos::FoundFile found = dos::TryRemoveStale(Session.InUseFileName, IsInUseText, &Session.InUseText);
      if (found == dos::FoundFile::NotAFile) {
        Session.InUseIsNoFile = true;
        return true;
      }
      if (found == dos::FoundFile::Removed) Session.StaleInUseRemoved = true;
      if (found == dos::FoundFile::Held || found == dos::FoundFile::Foreign) break;
      continue;
    }
    // Created whole or not at all: of two nodes starting together exactly
    // one holds the door, and the other is shown the complete file.
    int error = dos::TryCreateHeld(Session.InUseFileName, InUseText());
    if (error == dos::FileExistsError) continue;
    proc::IoCheck(error);
    Session.InUseHeld = true;
    return false;
  }
  return true;
}

void ShowInUse() {
  // The file as it was when it was found; the door's own notice for a file
  // that could not be read then.
  if (Session.InUseIsNoFile || !Session.InUseText) {
    ShowInUseNotice();
  } else {
    // The file holds the holder's name in the board's charset.
    ShowText(15, 1, 14, *Session.InUseText, TextOrigin::Board);
  }
}

bool CheckInUse() {
  if (!FindInUse()) return false;
  ShowInUse();
  return true;
}

Text35 InUseHolderName() {
  if (Session.InUseFileName.empty() || Session.InUseIsNoFile || !Session.InUseText) return Text35();
  const std::string_view text = *Session.InUseText;
  const std::string first(text.substr(0, std::min(text.find_first_of("\r\n\x1A"), std::size_t{255})));
  const std::size_t played = first.find(PlayedBy);
  if (played == std::string::npos || !first.ends_with(OnAnotherNode)) return Text35();
  const std::size_t start = played + PlayedBy.size();
  if (first.size() < start + OnAnotherNode.size()) return Text35();
  return Text35(std::string_view(first).substr(start, first.size() - start - OnAnotherNode.size()));
}

int TryReleaseInUse() {
  if (!Session.InUseHeld) return 0;
  Session.InUseHeld = false;
  return dos::TryReleaseHeld(Session.InUseFileName);
}

void ReleaseInUse() { proc::IoCheck(TryReleaseInUse()); }
