// The decoder of the local console's terminal bytes into BIOS keys: the
// keyboard (platform/keyboard/keyboard.h) runs one on what the terminal
// sends; tests and the fuzz target feed one directly.
#pragma once

#include <cstdint>
#include <string_view>

namespace keyboard {

// A decoded key: ascii, or 0 with the scan code.
struct Key {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
};

// Feeds terminal bytes and reports the keys decoded so far. TimeOut tells
// it the short wait after a lone ESC is over. Ctrl-C (03h) is not a key: it
// raises the break (proc::RequestBreak). Unknown sequences are dropped; a sequence with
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
