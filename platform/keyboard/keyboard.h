// The BIOS keyboard (interrupt 16h), fed by the local console's terminal.
//
// The terminal is put in raw mode; its escape sequences (xterm, VT220 and
// the Linux console) become BIOS keys: F1-F10, arrows, Home, End, Insert,
// Delete, Page Up and Page Down, and Alt with a letter are extended keys,
// read as 0 followed by the scan code (F1 3Bh ... F10 44h, Alt-D 20h). A
// lone ESC is a key of its own after a short wait. Ctrl-C is the break.
// When the console is not a terminal, bytes read from it are keys as they
// are.
//
// Test resets are in platform/keyboard/keyboard_testing.h.
#pragma once

namespace keyboard {

// Function 01h: a key is waiting. Reads what the terminal has sent.
bool KeyPressed();
// Function 00h as Pascal's ReadKey, for a key that is waiting (KeyPressed
// is true): the character, or 0 and then the scan code for an extended key.
// Gives 0 when nothing is waiting; the wait for a key is the platform's
// wiring's ReadKey (platform/wiring/wiring.h).
char TakeKey();

// How long a lone ESC waits for the rest of a sequence.
constexpr int EscapeWaitMs = 50;

// The descriptor a wait should watch for keys: -1 when there is no
// keyboard or its input has ended.
int InputDescriptor();
// Milliseconds until a lone ESC counts as a key of its own, or -1 when no
// escape sequence is under way.
int EscapeWaitLeftMs();

}  // namespace keyboard
