// The BIOS scan codes of the extended keys: what ReadKey gives after a 0.
#pragma once

#include <cstdint>

namespace keyboard::scan {

constexpr std::uint8_t CtrlAt = 0x03;      // Ctrl-@, the NUL key
constexpr std::uint8_t BackTab = 0x0F;     // Shift-Tab
constexpr std::uint8_t AltBracket = 0x1A;  // Alt-[
constexpr std::uint8_t F1 = 0x3B;
constexpr std::uint8_t F2 = 0x3C;
constexpr std::uint8_t F3 = 0x3D;
constexpr std::uint8_t F4 = 0x3E;
constexpr std::uint8_t F5 = 0x3F;
constexpr std::uint8_t F6 = 0x40;
constexpr std::uint8_t F7 = 0x41;
constexpr std::uint8_t F8 = 0x42;
constexpr std::uint8_t F9 = 0x43;
constexpr std::uint8_t F10 = 0x44;
constexpr std::uint8_t Home = 0x47;
constexpr std::uint8_t Up = 0x48;
constexpr std::uint8_t PageUp = 0x49;
constexpr std::uint8_t Left = 0x4B;
constexpr std::uint8_t Right = 0x4D;
constexpr std::uint8_t End = 0x4F;
constexpr std::uint8_t Down = 0x50;
constexpr std::uint8_t PageDown = 0x51;
constexpr std::uint8_t Insert = 0x52;
constexpr std::uint8_t Delete = 0x53;
constexpr std::uint8_t F11 = 0x85;
constexpr std::uint8_t F12 = 0x86;

// Alt with a letter: the scan code of the letter's key.
constexpr std::uint8_t AltLetter[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
};
constexpr std::uint8_t Alt(char capital) { return AltLetter[capital - 'A']; }
constexpr std::uint8_t AltD = Alt('D');

}  // namespace keyboard::scan
