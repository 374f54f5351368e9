#include "platform/dos/system.h"

#include <string_view>

#include "platform/dos/ascii.h"
#include "platform/dos/settings.h"
#include "platform/dos/system_testing.h"

namespace dos {
namespace {

int sharing_delay = 1;
int sharing_retries = 3;  // DOS's own default

}  // namespace

Version GetVersion() { return Version{5, 0}; }

std::uint8_t ShareInstallCheck() { return 0xFF; }

void SetSharingRetry(int delay, int retries) {
  sharing_delay = delay;
  sharing_retries = retries;
}

int SharingRetriesForTest() { return sharing_retries; }

std::uint16_t MultitaskerCheck(std::uint16_t cx, std::uint16_t dx) {
  // Anything but ON is off (the start-up names a value that is neither).
  const bool on = SameIgnoringCase(SettingValue("QU_DESQVIEW"), "ON");
  if (on && cx == 0x4445 && dx == 0x5351) return 0x0200;
  // Function 2B01h is the set-date call: the invalid date answers AL = FFh.
  return 0x2BFF;
}

}  // namespace dos
