// The drop file reader: DORINFO1.DEF / DORINFOn.DEF, DOOR.SYS in the
// GAP/PCBoard and RemoteAccess styles (the GAP style's line 26 is the
// caller's user number), DOOR32.SYS (kit/session/door32_sys.h), and
// EXITINFO.BBS after DORINFO.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kit/common/fixed_text.h"

void GetDorinfo(std::string_view node_param, std::string_view path_param);

// What the DOOR.SYS and DOOR32.SYS readers share: the board and sysop texts
// ("BBS", "Sysop"), and UserName with the first and last names split from
// it at its first space.
void TakeDoorSysBoard();
void TakeDoorSysUserName(std::string_view line);
// A flag byte as eight characters, bit 0 first: "X" set, "-" clear.
Text8 FlagPicture(std::uint8_t flags);

// Row n shows n with its most significant bit first: "X" for a 1 bit, "-"
// for a 0 bit (row 1 is "-------X"). FlagPicture reads a row backwards.
extern const std::array<Text8, 256> FlagPictureTable;
