/*
 * Carries parsed drop file values into the session, and holds the port line search that the
 * DORINFO and GAP/PCBoard parsers share. Optional fields left unset keep what the session already
 * has; the plain ones overwrite it, even with an empty text or 0.
 */
#include "kit/session/drop_values.h"

#include <string>

#include "kit/common/text.h"
#include "kit/session/session_state.h"
#include "kit/session/startup.h"
#include "platform/dos/unicode_text.h"
#include "platform/fossil/driver.h"

namespace {

// A name the reader cased for "a" to "z" only, cased again for every letter
// where the board's UTF-8 names have a case for each.
Text35 BoardName(const Text35& name) {
  if (Session.BoardCharset != dos::TextCharset::Utf8 || !Session.BoardCasesEveryLetter) return name;
  return NameText(dos::NameCaseUtf8(name.View()));
}

}  // namespace

void ApplyDropValues(const DropValues& values) {
  Session.BbsName = values.BbsName;
  Session.SysopFirstName = values.SysopFirstName;
  Session.SysopLastName = values.SysopLastName;
  Session.SysopName = BoardName(values.SysopName);
  Session.UserName = BoardName(values.UserName);
  Session.UserFirstName = values.UserFirstName;
  Session.UserLastName = values.UserLastName;
  Session.UserLogin = values.UserLogin;
  if (values.LocalMode) Session.LocalMode = *values.LocalMode;
  if (values.ComPort) Session.ComPort = *values.ComPort;
  // Binding is tried only when a handle was given. If it fails, nothing is logged and the line
  // chosen before stays in place.
  if (values.CallerSocket && fossil::BindPortToSocket(0, *values.CallerSocket)) {
    DebugLog(Cat({"The caller's line is socket ", NumberText(*values.CallerSocket)}));
  }
  Session.BaudText = values.BaudText;
  if (values.UserNumber) Session.UserNumber = *values.UserNumber;
  Session.UserLocation = values.UserLocation;
  Session.SecurityLevel = values.SecurityLevel;
  Session.MinutesLeft = values.MinutesLeft;
  Session.AnsiMode = values.AnsiMode;
}

void ApplyExitInfoValues(const ExitInfoValues& values) {
  Session.FlagText = values.FlagText;
  if (values.ScreenLength) Session.ScreenLength = *values.ScreenLength;
}

// A local call leaves ComPort unset, so the session's port number survives it.
void TakePortLine(DropValues& values, std::string_view line, std::string_view end) {
  const auto holds = [line](const std::string& part) { return line.find(part) != std::string_view::npos; };
  std::string name = "COM0";
  name += end;
  if (holds(name)) {
    values.LocalMode = true;
    return;
  }
  // The lowest number found wins, wherever it stands: a line holding both "COM3" and "COM2" gives
  // COM2, FOSSIL port 1.
  for (int port = 1; port <= 4; ++port) {
    name = "COM";
    name += static_cast<char>('0' + port);
    name += end;
    if (holds(name)) {
      values.LocalMode = false;
      values.ComPort = static_cast<std::uint8_t>(port - 1);
      return;
    }
  }
}
