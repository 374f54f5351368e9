// The session as a test of the kit starts from: the platform afresh
// (tests/support/fresh_platform.h) and every setting of the session at its
// default.
#pragma once

#include "kit/session/session_state.h"
#include "tests/support/fresh_platform.h"

inline void FreshSession(int console_fd = -1) {
  FreshPlatform(console_fd);
  SetSessionDefaults();
}
