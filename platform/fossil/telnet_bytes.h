// The bytes of the telnet protocol: its commands and the options the door
// negotiates.
#pragma once

#include <cstdint>

namespace fossil::telnet {

constexpr std::uint8_t Se = 240, Nop = 241, Sb = 250, Will = 251, Wont = 252, Do = 253, Dont = 254, Iac = 255;
constexpr std::uint8_t OptBinary = 0, OptEcho = 1, OptSuppressGoAhead = 3;

}  // namespace fossil::telnet
