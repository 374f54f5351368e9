// EXITINFO.BBS read after DORINFO: the caller's record in the RA 1.xx layout
// (the older layouts are converted first, kit/session/exit_info.h), kept
// whole in the session, with the caller's flags and screen length from it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "kit/session/drop_values.h"
#include "kit/session/session_state.h"

// The flag pictures of sets A to D and the screen length of a record.
ExitInfoValues ParseExitInfoRecord(std::span<const std::uint8_t, ExitInfoSize> record);

// Reads the file `name` into the session; a missing file ends the door with
// exit code 5, a short one is a read error.
void ReadExitInfo(std::string_view name);
