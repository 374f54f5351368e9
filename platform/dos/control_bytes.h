// The control bytes the door sends, reads and stores, by name.
#pragma once

namespace control {

constexpr char WaitForReturn = 0x01;  // in a text shown to the caller: wait here for RETURN
constexpr char CtrlC = 0x03;          // the break, typed on the local keyboard
constexpr char Bell = 0x07;
constexpr char Backspace = 0x08;
constexpr char Tab = 0x09;
constexpr char LineFeed = 0x0A;
constexpr char FormFeed = 0x0C;  // clears the screen
constexpr char CarriageReturn = 0x0D;
constexpr char Cancel = 0x18;
constexpr char CtrlZ = 0x1A;  // ends a DOS text file; SUB on a terminal
constexpr char Escape = 0x1B;
constexpr char Delete = 0x7F;  // what many terminals send for Backspace

}  // namespace control
