/*
 * Formats the clock as fixed-width session texts, each built from a single clock reading so that
 * its parts belong to the same moment.
 */
#include "kit/session/clock_helpers.h"

#include "platform/dos/clock.h"

namespace {

// Pads with a zero and keeps the last two digits: 7 gives "07".
void TwoDigits(Text255& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

Text255 TimeText() {
  const dos::DateTime now = dos::GetDateTime();
  Text255 out;
  TwoDigits(out, now.hour);
  out += ':';
  TwoDigits(out, now.minute);
  out += ':';
  TwoDigits(out, now.second);
  return out;
}

Text255 DateText() {
  const dos::DateTime now = dos::GetDateTime();
  Text255 out;
  TwoDigits(out, now.month);
  out += '-';
  TwoDigits(out, now.day);
  out += '-';
  // The year's decimal text without its first two characters.
  const std::string year = std::to_string(now.year);
  // 1994 gives "94"; a year of two digits or fewer stays whole.
  out += std::string_view(year).substr(year.size() > 2 ? 2 : 0);
  return out;
}
