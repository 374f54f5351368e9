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

#include <cstdint>
#include <string_view>

namespace keyboard {

// Function 01h: a key is waiting. Reads what the terminal has sent.
bool KeyPressed();
// Function 00h as Pascal's ReadKey, for a key that is waiting (KeyPressed
// is true): the character, or 0 and then the scan code for an extended key.
// Gives 0 when nothing is waiting; the wait for a key is the platform's
// wiring's ReadKey (platform/wiring/wiring.h).
char TakeKey();

// A decoded key: ascii, or 0 with the scan code.
struct Key {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
};

// How long a lone ESC waits for the rest of a sequence.
constexpr int EscapeWaitMs = 50;

// The descriptor a wait should watch for keys: -1 when there is no
// keyboard or its input has ended.
int InputDescriptor();
// Milliseconds until a lone ESC counts as a key of its own, or -1 when no
// escape sequence is under way.
int EscapeWaitLeftMs();

// The decoder on its own, for tests: feeds terminal bytes and reports the
// keys decoded so far. TimeOut tells it the short wait after a lone ESC
// is over. Ctrl-C (03h) is not a key: it raises the break
// (proc::RequestBreak). Unknown sequences are dropped; a sequence with
// modifiers (ESC[1;5A) is its key without them. Backspace sent as 7Fh is
// the BIOS's 08h, and a NUL (Ctrl-@) is 0 followed by scan code 03h.
class Decoder {
 public:
  void Feed(std::string_view bytes);
  // Bytes that are keys as they are (a keyboard that is not a terminal);
  // only Ctrl-C is still the break.
  void FeedPlain(std::string_view bytes);
  void TimeOut();
  bool Pending() const;  // an escape sequence is incomplete
  bool Take(Key& key);

 private:
  void Byte(std::uint8_t byte);
  void Sequence(std::uint8_t byte);
  void Finish(std::uint8_t final_byte);
  void Push(std::uint8_t ascii, std::uint8_t scan);
  void Drop() { seq_len_ = 0; }

  char seq_[16] = {};
  int seq_len_ = 0;
  bool skipping_ = false;  // the rest of a sequence too long for a key
  Key keys_[64];
  int head_ = 0, tail_ = 0;
};

}  // namespace keyboard
