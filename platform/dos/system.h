// The remaining DOS services the kit asks for.
#pragma once

#include <cstdint>

namespace dos {

struct Version {
  int major = 5;
  int minor = 0;
};
// Int 21h function 30h: reported as DOS 5.0.
Version GetVersion();

// Multiplex interrupt 2Fh, function 1000h: AL = FFh when the file-sharing
// module is installed. Linux shares files freely, so it is reported present.
std::uint8_t ShareInstallCheck();
// Int 21h function 440Bh: the sharing retry count and delay. Linux shares
// files freely: they are kept and have no effect.
void SetSharingRetry(int delay, int retries);

// Int 21h function 2B01h with CX = 4445h, DX = 5351h: the DESQview test.
// Answers AL = FFh (absent) unless QU_DESQVIEW=ON, when it answers with
// the version 2.0 in AX.
std::uint16_t MultitaskerCheck(std::uint16_t cx, std::uint16_t dx);

}  // namespace dos
