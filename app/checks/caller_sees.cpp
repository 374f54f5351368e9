/*
 * Maps the setting's word to what a caller may see; the parser reports an unknown word, and the
 * reader turns that into the default.
 */
#include "app/checks/caller_sees.h"

#include "platform/dos/ascii.h"
#include "platform/dos/settings.h"

namespace {

constexpr const char* CallerSeesSetting = "MIRABEX_CALLER_SEES";

}  // namespace

bool ParseCallerSees(std::string_view value, CallerSees& sees, std::string& reason) {
  if (dos::SameIgnoringCase(value, "names")) {
    sees = CallerSees::Names;
  } else if (dos::SameIgnoringCase(value, "numbers")) {
    sees = CallerSees::Numbers;
  } else if (dos::SameIgnoringCase(value, "nothing")) {
    sees = CallerSees::Nothing;
  } else {
    // On this path `sees` keeps the value it came with, so the result must be tested before it is
    // relied on.
    reason = "not names, numbers or nothing";
    return false;
  }
  return true;
}

CallerSees CallerSeesFromEnvironment() {
  // A value it cannot use (named at start-up) shows the names.
  CallerSees sees = CallerSees::Names;
  std::string reason;
  if (!ParseCallerSees(dos::SettingOrFallback(CallerSeesSetting), sees, reason)) sees = CallerSees::Names;
  return sees;
}
