#include "app/checks/illegal_characters.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/check_run.h"
#include "app/checks/new_user.h"
#include "app/message_file.h"
#include "app/notify/run_lines.h"
#include "app/run_output.h"
#include "app/user_base/user_base.h"
#include "app/user_base/user_lst_base.h"
#include "app/user_base_choice.h"
#include "kit/common/colours.h"
#include "kit/common/text.h"
#include "kit/session/session_state.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/dos/unicode_text.h"
#include "platform/process/termination.h"

namespace {

bool AllowedNameCharacter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

void ReportIllegalCharacter() {
  ColourLine(colour::LightMagenta, "You used illegal charactors in your User Name!");
  ColourLine(colour::LightMagenta, "Only the letters A through Z and numbers 0 to 9 are allowed");
  dos::TextFile message;
  ReopenMessageFile(message);
  WriteRunLine(message, Cat({NameCase(Session.UserName), " - Illegal Charactors in Username."}));
  // Counted once the line is the file's (see ReportDuplicate).
  Check.FindingReported = true;
  Check.IllegalNameFound = true;
  Check.CallerToldFinding = true;
  ++Check.FindingCount;
  WriteNewLine();
  message.Close();
}

}  // namespace

void CheckNameCharacters() {
  Check.IllegalNameFound = false;
  ColourLine(colour::LightMagenta, "Checking for Illegal ASCII charactors in your name.");
  const ChosenBase& chosen = RunBase();
  Text255 name;
  if (chosen.Source.Format == UserBaseFormat::UserLst && chosen.Fault.empty()) {
    std::string reason;
    std::unique_ptr<UserLstBase> list = OpenUserLstBase(chosen.Source.Path, reason);
    if (!list) {
      NoteBaseUnreadable(reason);
      return;
    }
    // User number n is kept as record n - 1; a number below 1 designates no
    // record, and reading it fails as a read past the end does.
    if (NewUser.NewUserNumber < 1) proc::IoCheck(dos::ReadPastEnd);
    BaseUser user;
    list->ReadAt(static_cast<std::uint32_t>(NewUser.NewUserNumber - 1), user);
    name = user.Name;
  } else {
    // A board's own base gave the new user's record to FindNewUser; a base
    // that could not be read there gave no name, and an empty name is
    // never illegal.
    name = NewUser.NewName;
  }
  // A character of a UTF-8 board's name is one character, however many
  // bytes it takes.
  const bool utf8 = chosen.Source.Format != UserBaseFormat::UserLst && Session.BoardCharset == dos::TextCharset::Utf8;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t length = 1;
    if (utf8) {
      char32_t code_point = 0;
      length = std::max<std::size_t>(1, dos::DecodeUtf8At(name.View(), i, code_point));
    }
    if (!AllowedNameCharacter(static_cast<unsigned char>(name[i]))) ReportIllegalCharacter();
    i += length;
  }
}
