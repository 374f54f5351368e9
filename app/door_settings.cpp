/*
 * Supplies the door's rows of the settings table and the functions that judge the values given for
 * them. A check returns an empty string for a value it accepts; otherwise it returns the reason,
 * followed by what the run does instead, so that wording must stay in step with the code that uses
 * the setting. The checks keep no state: what a parser fills in is dropped, and only its verdict
 * and reason count. The table ties each name to its check, and RegisterDoorSettings hands it over.
 */
#include "app/door_settings.h"

#include <string>
#include <string_view>

#include "app/board_charset.h"
#include "app/checks/caller_sees.h"
#include "app/checks/extra_checks.h"
#include "app/notify/notify_setting.h"
#include "app/user_base/user_base.h"
#include "kit/session/door32_sys.h"
#include "kit/session/kit_settings.h"
#include "platform/dos/ascii.h"
#include "platform/dos/settings.h"

namespace {

using dos::SettingLayer;

std::string CheckUserBase(std::string_view, std::string_view value) {
  UserBaseSource source;
  std::string reason;
  if (ParseUserBaseSetting(value, source, reason)) return std::string();
  return reason + "; no user base is read, and the sysop message file says why";
}

std::string CheckUserNumber(std::string_view, std::string_view value) {
  // Zero and negative results both count as unusable, so the parser needs no separate error
  // channel here.
  if (UserNumberValue(value) > 0) return std::string();
  return "not a user number (1 to 2147483647); the drop file's number or the caller's name finds the new user";
}

std::string CheckNode(std::string_view, std::string_view value) {
  // The order matters: at most five characters, digits only, are let through to stoi, so it can
  // neither throw nor overflow (99999 at most). The value must not be empty, because front() reads
  // its first character. 65535 passes, 65536 fails the last comparison, 100000 fails on length and
  // 007 on its leading zero.
  if (value.size() <= 5 && value.find_first_not_of("0123456789") == std::string_view::npos && value.front() != '0' &&
      std::stoi(std::string(value)) <= 65535)
    return std::string();
  return "not a node number (1 to 65535); the node argument names the node, or it is 1";
}

std::string CheckBusy(std::string_view, std::string_view value) {
  if (dos::SameIgnoringCase(value, "skip") || dos::SameIgnoringCase(value, "check")) return std::string();
  return "neither check nor skip; a new user who finds the door in use is not checked";
}

std::string CheckNotify(std::string_view, std::string_view value) {
  std::string reasons;
  int count = 0;
  // The callback runs once for each reason the parser reports. The count puts a comma before every
  // reason but the first and later picks the singular or plural ending: reasons A and B give "A,
  // B; those targets are left out".
  ParseNotifyTargets(
      value, [&](std::string_view, const std::string& reason) { reasons += (count++ == 0 ? "" : ", ") + reason; });
  if (count == 0) return std::string();
  return reasons + (count == 1 ? "; that target is left out" : "; those targets are left out");
}

std::string CheckChecks(std::string_view, std::string_view value) {
  ExtraCheckSet checks;
  std::string reason;
  if (ParseExtraChecks(value, checks, reason)) return std::string();
  return reason + "; the others are made";
}

std::string CheckCallerSees(std::string_view, std::string_view value) {
  // Starts at the choice the message below promises, which is also the fallback in the table; the
  // two and the message must change together.
  CallerSees sees = CallerSees::Names;
  std::string reason;
  if (ParseCallerSees(value, sees, reason)) return std::string();
  return reason + "; the caller is shown the names";
}

std::string CheckBoardCharset(std::string_view, std::string_view value) {
  if (BoardCharsetValue(value)) return std::string();
  return "neither cp437 nor utf8; the board's kind decides";
}

// The designators must keep the order in which SettingRow declares its members, or the table does
// not compile. A row without a check, such as a directory or a log path, has its value accepted
// here unjudged. The QU_LOG fallback repeats DoorLogName, which the door log uses on its own, so a
// new default has to be set in both places.
constexpr dos::SettingRow DoorSettings[] = {
    {.name = "QU_LOG",
     .layer = SettingLayer::Door,
     .fallback = "MIRABEX.LOG",
     .form = "PATH|none",
     .words = "the door log"},
    {.name = "MIRABEX_USERS",
     .layer = SettingLayer::Door,
     .check = CheckUserBase,
     .form = "F:P",
     .words = "the board's own user base (userlst, synchronet, envy, enigma, wwiv)"},
    {.name = "MIRABEX_USER_NUMBER",
     .layer = SettingLayer::Door,
     .check = CheckUserNumber,
     .form = "N",
     .words = "the new user's number on the board's own base"},
    {.name = "SBBSCTRL",
     .layer = SettingLayer::Door,
     .form = "DIR",
     .words = "Synchronet's ctrl directory (main.ini: the questions)"},
    {.name = "SBBSNNUM",
     .layer = SettingLayer::Door,
     .check = CheckNode,
     .form = "N",
     .words = "Synchronet's node number: the node when the node argument is missing or empty"},
    {.name = "SBBSDATA",
     .layer = SettingLayer::Door,
     .form = "DIR",
     .words = "Synchronet's data directory (user/user.tab)"},
    {.name = "MIRABEX_BUSY",
     .layer = SettingLayer::Door,
     .fallback = "skip",
     .check = CheckBusy,
     .form = "check",
     .words = "a new user who finds the door in use on another node is checked for the sysop before he is sent "
              "back; skip: he is not checked"},
    {.name = "MIRABEX_NOTIFY",
     .layer = SettingLayer::Door,
     .check = CheckNotify,
     .form = "T;..",
     .words = "the report also to synchronet:DATA_DIR[:USER], envy:DATA_DIR[:LOGIN], wwiv:GFILES_DIR or "
              "command:PATH"},
    {.name = "MIRABEX_NOTIFY_ALL",
     .layer = SettingLayer::Door,
     .fallback = "OFF",
     .check = dos::CheckSwitch,
     .form = "ON",
     .words = "the report for a run without findings too"},
    {.name = EnigmaDirSetting,
     .layer = SettingLayer::Door,
     .fallback = "/opt/enigma-bbs",
     .form = "DIR",
     .words = "for examples/notify/enigma_post.js: ENiGMA's directory, where oputil.js is"},
    {.name = EnigmaAreaSetting,
     .layer = SettingLayer::Door,
     .fallback = "private_mail",
     .form = "TAG",
     .words = "for examples/notify/enigma_post.js: the message area of the report"},
    {.name = EnigmaToSetting,
     .layer = SettingLayer::Door,
     .form = "LOGIN",
     .words = "for examples/notify/enigma_post.js: the sysop's login, whom the report is mailed to"},
    {.name = "MIRABEX_CHECKS",
     .layer = SettingLayer::Door,
     .check = CheckChecks,
     .form = "LIST",
     .words = "extra checks for the sysop only: name, phone, address, email, ip, similar (comma-separated), or all"},
    {.name = "MIRABEX_CALLER_SEES",
     .layer = SettingLayer::Door,
     .fallback = "names",
     .check = CheckCallerSees,
     .form = "",
     .words = "what the caller is told of a duplicate: names, numbers or nothing"},
    {.name = "MIRABEX_CHARSET",
     .layer = SettingLayer::Door,
     .check = CheckBoardCharset,
     .form = "",
     .words = "the board's own texts: cp437 or utf8 (unset: utf8 for envy and enigma bases, else cp437)"},
};

}  // namespace

void RegisterDoorSettings() {
  // The kit's rows are registered from here, so main makes one call for both, and makes it before
  // the usage text is shown or the settings are loaded.
  RegisterKitSettings();
  dos::RegisterSettings(DoorSettings);
}
