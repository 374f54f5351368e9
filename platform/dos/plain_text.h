// Text as it may go into a sysop's file or onto standard error: whatever
// its source (a caller's name from a drop file, a user base's record, a
// library's error text, a path), a control byte in it could forge a line,
// end a DOS text file or drive the sysop's terminal. Every byte 00h-1Fh and
// 7Fh becomes "?"; the letters of code page 437 (80h-FFh) stay.
#pragma once

#include <string>
#include <string_view>

namespace dos {

constexpr char ControlStandIn = '?';

constexpr bool IsControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

std::string PlainText(std::string_view text);

}  // namespace dos
