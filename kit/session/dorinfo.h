// DORINFO1.DEF / DORINFOn.DEF, with EXITINFO.BBS after it when the session
// uses it. Twelve lines, each trimmed of blanks around it:
//
//   1  the board's name (upper case)   7  the caller's first name
//   2  the sysop's first name          8  the caller's last name
//   3  the sysop's last name           9  the caller's location
//   4  the port: COM0 local, COM1-4    10 graphics: 0 plain text, else ANSI
//   5  the line speed text             11 security level
//   6  (not read)                      12 minutes left
#pragma once

#include <array>
#include <string_view>

#include "kit/common/fixed_text.h"
#include "kit/session/drop_values.h"

// Line n at index n; index 0 is not read.
using DorinfoLines = std::array<Text255, 13>;

DropValues ParseDorinfo(const DorinfoLines& lines);

// `given`: the drop file the board named (QU_DROPFILE), or empty. EXITINFO.BBS
// is then looked for in the drop directory, or beside the given file. A
// missing DORINFO ends the door with exit code 4.
void ReadDorinfo(std::string_view node_param, std::string_view path_param, std::string_view given);
