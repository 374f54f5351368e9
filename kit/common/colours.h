// The sixteen text colours by name, as the kit's output (PutLine, PutText,
// SendColour, the local screen's attributes) takes a colour number: 0-7 as
// foreground or background, 8-15 (the bright forms of 0-7) as foreground.
// The order is the IBM text attribute's; the ANSI sequences sent for them
// are in platform/video/ansi_colours.h.
#pragma once

#include <cstdint>

namespace colour {

inline constexpr std::uint8_t Black = 0;
inline constexpr std::uint8_t Blue = 1;
inline constexpr std::uint8_t Green = 2;
inline constexpr std::uint8_t Cyan = 3;
inline constexpr std::uint8_t Red = 4;
inline constexpr std::uint8_t Magenta = 5;
inline constexpr std::uint8_t Brown = 6;
inline constexpr std::uint8_t LightGrey = 7;
inline constexpr std::uint8_t DarkGrey = 8;
inline constexpr std::uint8_t LightBlue = 9;
inline constexpr std::uint8_t LightGreen = 10;
inline constexpr std::uint8_t LightCyan = 11;
inline constexpr std::uint8_t LightRed = 12;
inline constexpr std::uint8_t LightMagenta = 13;
inline constexpr std::uint8_t Yellow = 14;
inline constexpr std::uint8_t White = 15;

// The blink of the output's colour: 1 blinks, anything else is steady.
inline constexpr std::uint8_t Steady = 0;
inline constexpr std::uint8_t Blinking = 1;

}  // namespace colour
