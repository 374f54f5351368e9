/*
 * Holds the one session object; a reset assigns only its CallState base, so StartupFacts members
 * survive.
 */
#include "kit/session/session_state.h"

#include "kit/common/clock_text.h"

SessionState Session;

void DefaultExitHook() {}

void SetSessionDefaults() {
  static_cast<CallState&>(Session) = CallState{};
  Session.StartDate = DateText();
  Session.StartTime = TimeText();
  Session.DefaultsSet = true;
}
