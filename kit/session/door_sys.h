// DOOR.SYS in its two styles, told apart by the first line:
//
//   GAP/PCBoard   line 1 a port with a colon ("COM1:"), or the port alone
//                 ("COM1", as WWIV writes it), then 51 lines of
//                 which these are read: 5 the line speed, 10 the caller's
//                 name, 11 the location, 15 security level, 19 minutes left,
//                 20 graphics ("G" or "GR" ANSI), 26 the caller's user
//                 number, 36 the login (the 52-line files of Envy, ENiGMA
//                 and WWIV; empty in a shorter file)
//   RemoteAccess  1 the caller's name, 2 the port number (0 local, n COMn),
//                 3 the line speed, 4 minutes left, 5 graphics ("G" ANSI)
//
// The board and sysop texts are "BBS" and "Sysop" for every DOOR.SYS.
#pragma once

#include <array>
#include <string_view>

#include "kit/common/fixed_text.h"
#include "kit/session/drop_values.h"

// Line n at index n (1 to 36); index 0 is not read.
using DoorSysLines = std::array<Text255, 37>;
constexpr std::size_t DoorSysLoginLine = 36;

// Whether the first line ("COM1:" and the like) makes a GAP/PCBoard DOOR.SYS.
bool IsGapDoorSys(std::string_view first_line);
DropValues ParseGapDoorSys(const DoorSysLines& lines);
DropValues ParseRaDoorSys(const DoorSysLines& lines);

// `given`: the drop file the board named (QU_DROPFILE), or empty; otherwise
// door.sys in `path_param` (the drop directory) or the working directory. A
// missing file ends the door with exit code 5.
void ReadDoorSys(std::string_view path_param, std::string_view given);

// What DOOR.SYS and DOOR32.SYS readers share: the board and sysop texts
// ("BBS", "Sysop"), and UserName with the first and last names split from
// it at its first space.
void TakeDoorSysBoard(DropValues& values);
void TakeDoorSysUserName(DropValues& values, std::string_view line);
