/*
 * Parses the notify settings into targets. The first colon of a target splits the kind from the
 * rest, and for two of the kinds SplitExtra may take a user number or login off the end. Each
 * refusal comes with a reason that quotes the target.
 */
#include "app/notify/notify_setting.h"

#include "platform/dos/ascii.h"
#include "platform/dos/settings.h"

namespace {

constexpr std::string_view Kinds = "synchronet, envy, wwiv, command";

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool AllDigits(std::string_view text) {
  // Empty text is refused, so a trailing colon with no number after it is an error and std::stoul
  // never sees an empty string.
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// DATA_DIR[:EXTRA]: the text after the last colon is the extra part unless
// that colon is a DOS drive's ("C:\SBBS\DATA") or the text holds a
// directory separator (a path, never a user number or a login).
void SplitExtra(std::string_view text, std::string_view& place, std::string_view& extra, bool& given) {
  // The defaults come first, so each early return below leaves the whole text as the place.
  place = text;
  extra = std::string_view();
  given = false;
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return;
  const std::string_view after = text.substr(colon + 1);
  // Only a last colon at index 1 is the drive's. "C:\SBBS\DATA" stays whole, while
  // "C:\SBBS\DATA:5" has its last colon at index 12 and splits into the directory and "5".
  if (colon == 1 && IsLetter(text[0])) return;
  if (after.find_first_of("/\\") != std::string_view::npos) return;
  place = text.substr(0, colon);
  extra = after;
  given = true;
}

}  // namespace

bool ParseNotifyTarget(std::string_view text, NotifyTarget& target, std::string& reason) {
  // The first colon, so that a drive's colon in the place stays in the rest.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    reason = "\"" + std::string(text) + "\" is not KIND:PLACE (kinds: " + std::string(Kinds) + ")";
    return false;
  }
  const std::string_view kind = text.substr(0, colon);
  const std::string_view rest = text.substr(colon + 1);
  // Clears whatever the caller's target held. A refusal further down leaves it partly filled, so
  // it is usable only when the result is true.
  target = NotifyTarget{};
  target.Text = std::string(text);
  if (dos::SameIgnoringCase(kind, "command")) {
    target.Kind = NotifyKind::Command;
    target.Place = std::string(rest);
  } else if (dos::SameIgnoringCase(kind, "wwiv")) {
    target.Kind = NotifyKind::Wwiv;
    target.Place = std::string(rest);
  } else if (dos::SameIgnoringCase(kind, "synchronet") || dos::SameIgnoringCase(kind, "envy")) {
    const bool synchronet = dos::SameIgnoringCase(kind, "synchronet");
    target.Kind = synchronet ? NotifyKind::Synchronet : NotifyKind::Envy;
    std::string_view place, extra;
    bool given = false;
    SplitExtra(rest, place, extra, given);
    target.Place = std::string(place);
    if (synchronet && given) {
      // The order matters: digits only and at most six of them are settled before std::stoul runs,
      // so it cannot throw, and the largest value, 999999, fits 32 bits. "0" and "000" are refused
      // as zero.
      if (!AllDigits(extra) || extra.size() > 6 || std::stoul(std::string(extra)) == 0) {
        reason = "\"" + std::string(text) + "\": the user after the data directory is a number from 1";
        return false;
      }
      target.UserNumber = static_cast<std::uint32_t>(std::stoul(std::string(extra)));
    } else if (given) {
      // Not checked: "envy:/bbs/data:" gives an empty login, which is the same as giving none.
      target.Login = std::string(extra);
    }
  } else {
    reason =
        "\"" + std::string(text) + "\": unknown kind \"" + std::string(kind) + "\" (kinds: " + std::string(Kinds) + ")";
    return false;
  }
  // Tested after the split, so it catches "wwiv:" and also "envy::bob", where the login is there
  // but the directory before it is empty.
  if (target.Place.empty()) {
    reason = "\"" + std::string(text) + "\": no " +
             std::string(target.Kind == NotifyKind::Command ? "program"
                         : target.Kind == NotifyKind::Wwiv  ? "gfiles directory"
                                                            : "data directory") +
             " after \"" + std::string(kind) + ":\"";
    return false;
  }
  return true;
}

NotifySettings NotifySettingsFromEnvironment() {
  NotifySettings settings;
  // A target it cannot use is left out, and a switch that is neither ON
  // nor OFF is off (both named at start-up).
  settings.Targets = ParseNotifyTargets(dos::SettingValue(NotifySetting), [](std::string_view, const std::string&) {});
  // Case does not matter, so "on" works as well.
  settings.EveryRun = dos::SameIgnoringCase(dos::SettingValue(NotifyAllSetting), "ON");
  return settings;
}
