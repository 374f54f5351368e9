// The session as a test of the kit starts from: no end of the process
// pending, a local console that shows nothing, every setting at its default.
#pragma once

#include "kit/session/session_state.h"
#include "platform/console/console.h"
#include "platform/process/termination.h"
#include "platform/testing.h"

inline void FreshSession() {
  proc::ResetForTest();
  console::ResetConsoleForTest(-1);
  SetSessionDefaults();
}
