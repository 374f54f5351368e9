/*
 * Parses the minutes setting strictly and, when it holds a usable number, overwrites the session's
 * minutes left and logs it.
 */
#include "kit/session/minutes_setting.h"

#include "kit/common/text.h"
#include "kit/session/session_state.h"
#include "kit/session/startup.h"
#include "platform/dos/settings.h"

namespace {

constexpr const char* MinutesSetting = "QU_MINUTES";
constexpr std::int32_t MostMinutes = 32767;

}  // namespace

std::optional<std::int16_t> MinutesValue(std::string_view value) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  // Five digits give at most 99999, so the sum below cannot overflow. Leading zeros count: "00060"
  // gives 60, "000060" is refused.
  if (value.empty() || value.size() > 5) return std::nullopt;
  std::int32_t minutes = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    minutes = minutes * 10 + (c - '0');
  }
  // This range also makes the narrowing to 16 bits lossless: "32768" is refused, not wrapped to a
  // negative.
  if (minutes < 1 || minutes > MostMinutes) return std::nullopt;
  return static_cast<std::int16_t>(minutes);
}

void TakeMinutesSetting() {
  const std::string_view value = dos::SettingValue(MinutesSetting);
  if (value.empty()) return;
  // One that is no number of minutes (named at start-up) keeps the drop
  // file's.
  const std::optional<std::int16_t> minutes = MinutesValue(value);
  if (!minutes) return;
  Session.MinutesLeft = *minutes;
  DebugLog(Cat({"Minutes left from QU_MINUTES: ", NumberText(*minutes)}));
}
