/*
 * Describes the kit's environment-style settings as rows of a constant table and hands that table
 * to the settings registry. Each row gives a name, the form of its value and a help text; the two
 * switches also have a fallback of OFF, and they and the minutes carry a check function. Rows for
 * directories and paths have no check here. The values themselves are read elsewhere, by setting
 * name.
 */
#include "kit/session/kit_settings.h"

#include <string>
#include <string_view>

#include "kit/session/minutes_setting.h"
#include "platform/dos/settings.h"
#include "platform/wiring/wiring.h"

namespace {

using dos::SettingLayer;

// Gives an empty string for a value that holds and the complaint otherwise. It asks MinutesValue,
// the same parser TakeMinutesSetting uses, so a value complained of here is also one that leaves
// the session's minutes alone.
std::string CheckMinutes(std::string_view, std::string_view value) {
  if (MinutesValue(value)) return std::string();
  return "not a number of minutes (1 to 32767); the drop file's minutes are kept";
}

// The drop file's place and the boards' directories are checked where they
// are used, at start-up: a directory that cannot be entered ends the door.
constexpr dos::SettingRow KitSettings[] = {
    {.name = "QU_DROPDIR",
     .layer = SettingLayer::Kit,
     .form = "DIR",
     .words = "the directory of the drop files (default: the door's)"},
    {.name = "QU_DROPFILE",
     .layer = SettingLayer::Kit,
     .form = "PATH",
     .words = "the drop file itself: DOOR32.SYS or DOOR.SYS by that name, DORINFO under any other (DORINFO2.DEF, "
              "...)"},
    {.name = "SBBSNODE",
     .layer = SettingLayer::Kit,
     .form = "DIR",
     .words = "Synchronet's node directory: the drop file is read there when it is there and neither QU_DROPDIR "
              "nor QU_DROPFILE is set"},
    {.name = "QU_DEBUG",
     .layer = SettingLayer::Kit,
     .fallback = "OFF",
     .check = dos::CheckSwitch,
     .form = "ON",
     .words = "the debug log QU_Debug.Log"},
    {.name = "OUTBUFF",
     .layer = SettingLayer::Kit,
     .fallback = "OFF",
     .check = dos::CheckSwitch,
     .form = "ON",
     .words = "output buffering, as the boards define it"},
    {.name = "QU_MINUTES",
     .layer = SettingLayer::Kit,
     .check = CheckMinutes,
     .form = "N",
     .words = "the caller's minutes left, over the drop file's"},
    {.name = "RASEM", .layer = SettingLayer::Kit, .form = "DIR", .words = "RemoteAccess's semaphore directory"},
    {.name = "RA", .layer = SettingLayer::Kit, .form = "DIR", .words = "RemoteAccess's system directory"},
    {.name = "QUICK", .layer = SettingLayer::Kit, .form = "DIR", .words = "QuickBBS's system directory"},
};

}  // namespace

void RegisterKitSettings() {
  wiring::RegisterPlatformSettings();
  // The table has static storage, so its rows stay valid for the whole run.
  dos::RegisterSettings(KitSettings);
}
