#include "kit/common/clock_text.h"

#include "platform/dos/clock.h"

namespace {

void TwoDigits(Text255& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

// "aa?bb?", each of the two numbers in two digits and each followed by the
// separator.
Text255 FirstTwoFields(int first, int second, char separator) {
  Text255 out;
  TwoDigits(out, first);
  out += separator;
  TwoDigits(out, second);
  out += separator;
  return out;
}

}  // namespace

Text255 TimeText() {
  const dos::DateTime now = dos::GetDateTime();
  Text255 out = FirstTwoFields(now.hour, now.minute, ':');
  TwoDigits(out, now.second);
  return out;
}

Text255 DateText() {
  const dos::DateTime now = dos::GetDateTime();
  Text255 out = FirstTwoFields(now.month, now.day, '-');
  // The year's decimal text without its first two characters.
  const std::string year = std::to_string(now.year);
  out += std::string_view(year).substr(year.size() > 2 ? 2 : 0);
  return out;
}
