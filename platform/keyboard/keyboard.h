// The BIOS keyboard (interrupt 16h), fed by the local console's terminal.
//
// The terminal is put in raw mode; its escape sequences (xterm, VT220 and
// the Linux console) become BIOS keys: F1-F10, arrows, Home, End, Insert,
// Delete, Page Up and Page Down, and Alt with a letter are extended keys,
// read as 0 followed by the scan code (F1 3Bh ... F10 44h, Alt-D 20h). A
// lone ESC is a key of its own after a short wait. Ctrl-C is the break.
// When the console is not a terminal, bytes read from it are keys as they
// are.
#pragma once

#include <cstdint>
#include <string_view>

namespace keyboard {

// Function 01h: a key is waiting.
bool KeyPressed();
// Function 00h as Pascal's ReadKey: the character, or 0 and then the scan
// code for an extended key. Waits (without burning the processor) when
// nothing is waiting.
char ReadKey();

// A decoded key: ascii, or 0 with the scan code.
struct Key {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
};

// The decoder on its own, for tests: feeds terminal bytes and reports the
// keys decoded so far. `timed_out` tells it the short wait after a lone ESC
// is over.
class Decoder {
 public:
  void Feed(std::string_view bytes);
  void TimeOut();
  bool Pending() const;  // an escape sequence is incomplete
  bool Take(Key& key);

 private:
  void Decode(bool timed_out);
  std::string_view Unused() const;

  char seq_[16] = {};
  int seq_len_ = 0;
  Key keys_[64];
  int head_ = 0, tail_ = 0;
};

// For tests: keys as if typed (after decoding).
void InjectForTest(std::string_view terminal_bytes);
void ResetKeyboardForTest();

}  // namespace keyboard
