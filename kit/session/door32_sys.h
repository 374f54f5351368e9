// DOOR32.SYS, the drop file of 32-bit doors: 11 lines, CR LF or LF.
//
//   1  comm type: 0 local, 1 serial, 2 telnet
//   2  the comm handle (for telnet, a socket number)
//   3  the line speed
//   4  the board's name
//   5  the caller's user number
//   6  the caller's real name
//   7  the caller's alias (the login)
//   8  security level
//   9  minutes left
//  10  emulation: 0 ASCII, 1 ANSI, 2 AVATAR, 3 RIP, 4 MaxGraphics
//  11  the node
//
// The caller's name is the real name, as DOOR.SYS gives it. The handle
// becomes the caller's line only for comm type 2, when QU_COM1 does not name
// the line and the number is an open socket of this process: a board that
// writes its own socket number there (Envy) or -1 (ENiGMA) leaves the line
// as QU_COM1 chooses it. It is read when QU_DROPFILE names a file called
// DOOR32.SYS, in any case.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kit/common/fixed_text.h"
#include "kit/session/drop_values.h"

// Whether a drop file's name (its last component) is DOOR32.SYS.
bool IsDoor32SysName(std::string_view path);

// Line n at index n; index 0 is not read.
using Door32SysLines = std::array<Text255, 12>;

// A telnet call's handle becomes the values' CallerSocket when it is a
// descriptor's number (digits alone).
DropValues ParseDoor32Sys(const Door32SysLines& lines);

// Reads the file `name` into the session; a missing file ends the door with
// exit code 5, as a missing DOOR.SYS does.
void ReadDoor32Sys(std::string_view name);

// A user number line: digits (blanks around them allowed) giving 1 to
// 2147483647; anything else is 0, no number.
std::int32_t UserNumberValue(std::string_view line);
