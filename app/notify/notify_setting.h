// Where the door tells the sysop about a run: the setting
// MIRABEX_NOTIFY=TARGET[;TARGET...], each target one of
//
//   synchronet:DATA_DIR[:USER]  a short message ("telegram") for user USER
//                               (default 1, the sysop) in DATA_DIR/msgs/
//   envy:DATA_DIR[:LOGIN]       a mail in DATA_DIR/email.sqlite3 for LOGIN
//                               (default the sysop DOOR.SYS line 35 names,
//                               else "sysop")
//   wwiv:GFILES_DIR             lines in the node's sysop log,
//                               GFILES_DIR/inst-NNN.log
//   command:PATH                a program run with the report on its input
//
// and MIRABEX_NOTIFY_ALL=ON, which sends the report for every run, a clean
// one too. A target that cannot be read is one door-log line naming the
// setting; the other targets are used all the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* NotifySetting = "MIRABEX_NOTIFY";
inline constexpr const char* NotifyAllSetting = "MIRABEX_NOTIFY_ALL";
// The settings of the ENiGMA½ program examples/notify/enigma_post.js: the
// door reads them with its own (from mirabex.ini too) and gives a program
// of MIRABEX_NOTIFY=command: each one that is set in its environment.
inline constexpr const char* EnigmaDirSetting = "MIRABEX_ENIGMA_DIR";
inline constexpr const char* EnigmaAreaSetting = "MIRABEX_ENIGMA_AREA";
inline constexpr const char* EnigmaToSetting = "MIRABEX_ENIGMA_TO";
inline constexpr const char* ProgramSettings[] = {EnigmaDirSetting, EnigmaAreaSetting, EnigmaToSetting};

enum class NotifyKind { Synchronet, Envy, Wwiv, Command };

struct NotifyTarget {
  NotifyKind Kind = NotifyKind::Command;
  std::string Text;   // the target as the setting gives it, for the door log
  std::string Place;  // DATA_DIR, GFILES_DIR or PATH, a Linux or a DOS name
  // Synchronet: the user number (0 when not given: the sysop); Envy: the
  // login (empty when not given: the sysop).
  std::uint32_t UserNumber = 0;
  std::string Login;
};

// Reads one target. False, with `reason` set, for one that names no target.
bool ParseNotifyTarget(std::string_view text, NotifyTarget& target, std::string& reason);

// The targets of a MIRABEX_NOTIFY value; each one that cannot be read is
// given to `reject` with its reason and left out.
template <class Reject>
std::vector<NotifyTarget> ParseNotifyTargets(std::string_view value, Reject reject) {
  std::vector<NotifyTarget> targets;
  while (!value.empty()) {
    const std::size_t semicolon = value.find(';');
    const std::string_view text = value.substr(0, semicolon);
    value = semicolon == std::string_view::npos ? std::string_view() : value.substr(semicolon + 1);
    if (text.empty()) continue;
    NotifyTarget target;
    std::string reason;
    if (ParseNotifyTarget(text, target, reason)) {
      targets.push_back(std::move(target));
    } else {
      reject(text, reason);
    }
  }
  return targets;
}

struct NotifySettings {
  std::vector<NotifyTarget> Targets;
  bool EveryRun = false;  // MIRABEX_NOTIFY_ALL=ON
};

// Both settings from the environment; what cannot be used is reported to the
// settings' problem list (and so reaches the door log).
NotifySettings NotifySettingsFromEnvironment();
