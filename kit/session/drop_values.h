// What a drop file gives the session, as its reader parsed it from the
// file's lines, and the one step that puts it into the session record. The
// readers (kit/session/dorinfo.h, door_sys.h, door32_sys.h) parse without
// touching the session, so each is tested on a file's lines alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kit/common/fixed_text.h"

struct DropValues {
  Text255 BbsName;
  Text35 SysopName;
  Text35 SysopFirstName;
  Text35 SysopLastName;
  Text35 UserName;
  Text35 UserFirstName;
  Text35 UserLastName;
  // The login, where the file carries it beside the real name.
  Text255 UserLogin;
  Text255 UserLocation;
  std::uint16_t SecurityLevel = 0;
  std::int16_t MinutesLeft = 0;
  bool AnsiMode = false;
  Text35 BaudText;
  // Given only by the files that carry a user number.
  std::optional<std::int32_t> UserNumber;
  // A port line or number that names no line leaves both as they are.
  std::optional<bool> LocalMode;
  std::optional<std::uint8_t> ComPort;
  // DOOR32.SYS's handle of a telnet call: the socket to try as the line.
  std::optional<std::int32_t> CallerSocket;
};

// The caller's flag pictures and screen length from an EXITINFO.BBS record.
struct ExitInfoValues {
  std::array<Text8, 4> FlagText;
  // A length of 0 leaves the session's as it is.
  std::optional<std::uint8_t> ScreenLength;
};

// Puts the values into the session. On a board whose UTF-8 names have a
// case for every letter (the session's board charset and
// BoardCasesEveryLetter, given before the drop file is read) the caller's
// and the sysop's names are cased so, not only "a" to "z": a caller typing
// "ZOË ÅNGSTRÖM" is "Zoë Ångström". A caller socket is bound to port 0 when
// it is an open socket of this process, and the door log says so.
void ApplyDropValues(const DropValues& values);
void ApplyExitInfoValues(const ExitInfoValues& values);

// What the readers share.

// " BAUD,N,8,1", after the line speed of a DOOR.SYS or DOOR32.SYS.
inline constexpr std::string_view ConnectionSuffix = " BAUD,N,8,1";

// The port line of DORINFO ("COM1") or of a GAP/PCBoard DOOR.SYS ("COM1:",
// `end` ":"): COM0 is a local call, COM1 to COM4 (looked for in that order,
// anywhere in the line) name the FOSSIL port 0 to 3; anything else names no
// line.
void TakePortLine(DropValues& values, std::string_view line, std::string_view end);
