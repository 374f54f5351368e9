// The eight colours in the two orders they are numbered in: the IBM text
// attribute's (1 blue, 4 red, 3 cyan, 6 brown) and ANSI's SGR digits (1
// red, 4 blue, 3 yellow, i.e. brown, 6 cyan). Blue and red, cyan and brown
// change places; the table is its own inverse, so it reads either way.
#pragma once

#include <array>
#include <cstdint>

namespace video {

inline constexpr std::array<std::uint8_t, 8> IbmAnsiColourOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// The ANSI digit (SGR 30-37, 40-47 less 30 or 40) of an IBM colour 0-7.
constexpr std::uint8_t AnsiDigitOf(std::uint8_t ibm_colour) { return IbmAnsiColourOrder[ibm_colour & 7]; }
// The IBM colour 0-7 of an ANSI digit.
constexpr std::uint8_t IbmColourOf(std::uint8_t ansi_digit) { return IbmAnsiColourOrder[ansi_digit & 7]; }

constexpr bool OrderIsItsOwnInverse() {
  for (std::uint8_t i = 0; i < 8; ++i) {
    if (IbmColourOf(AnsiDigitOf(i)) != i) return false;
  }
  return true;
}
static_assert(OrderIsItsOwnInverse(), "one table maps both ways");

}  // namespace video
