// The caller's four flag sets as the local screens show them: the eight-
// character pictures the drop file reader made from the flag bytes of the
// caller's EXITINFO.BBS record (RA 1.xx layout). The one place the status
// line and the sysop information screen read them from.
#pragma once

#include <cstddef>

#include "kit/common/fixed_text.h"
#include "kit/session/session_state.h"

// Set 1 to 4 (A to D).
inline Text8 CallerFlags(std::size_t set) { return Session.FlagText[set - 1]; }
