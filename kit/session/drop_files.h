// The start-up's reading of the drop file: DORINFO1.DEF / DORINFOn.DEF
// (kit/session/dorinfo.h), DOOR.SYS in the GAP/PCBoard and RemoteAccess
// styles (door_sys.h) or DOOR32.SYS (door32_sys.h), chosen by QU_DROPFILE's
// name or the session's switches; then the status line, the node's online
// message file, the sysop's information screen and the status pages.
#pragma once

#include <string_view>

void GetDorinfo(std::string_view node_param, std::string_view path_param);
