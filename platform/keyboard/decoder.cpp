// The terminal's key sequences as BIOS keys: xterm, VT220 and the Linux
// console. Every sequence that is a key stands once in the table below;
// a complete sequence is looked up there after its modifiers are taken out
// (ESC [ 1;5A is ESC [ A), and ESC with a letter is Alt with the letter.
#include "platform/keyboard/decoder.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos/ascii.h"
#include "platform/dos/control_bytes.h"
#include "platform/keyboard/scan_codes.h"
#include "platform/process/termination.h"

namespace keyboard {
namespace {

struct KeySequence {
  std::string_view bytes;
  std::uint8_t scan;
};

constexpr KeySequence Sequences[] = {
    // Cursor keys, Home and End: normal (CSI) and application (SS3) mode.
    {"\x1b[A", scan::Up},
    {"\x1b[B", scan::Down},
    {"\x1b[C", scan::Right},
    {"\x1b[D", scan::Left},
    {"\x1b[H", scan::Home},
    {"\x1b[F", scan::End},
    {"\x1bOA", scan::Up},
    {"\x1bOB", scan::Down},
    {"\x1bOC", scan::Right},
    {"\x1bOD", scan::Left},
    {"\x1bOH", scan::Home},
    {"\x1bOF", scan::End},
    // F1-F4: SS3 P..S, and CSI 1;m P..S with modifiers.
    {"\x1bOP", scan::F1},
    {"\x1bOQ", scan::F2},
    {"\x1bOR", scan::F3},
    {"\x1bOS", scan::F4},
    {"\x1b[P", scan::F1},
    {"\x1b[Q", scan::F2},
    {"\x1b[R", scan::F3},
    {"\x1b[S", scan::F4},
    {"\x1b[Z", scan::BackTab},
    // VT220 editing keys; Home and End as the Linux console (1, 4) and rxvt (7, 8) send them.
    {"\x1b[1~", scan::Home},
    {"\x1b[2~", scan::Insert},
    {"\x1b[3~", scan::Delete},
    {"\x1b[4~", scan::End},
    {"\x1b[5~", scan::PageUp},
    {"\x1b[6~", scan::PageDown},
    {"\x1b[7~", scan::Home},
    {"\x1b[8~", scan::End},
    // VT220 function keys.
    {"\x1b[11~", scan::F1},
    {"\x1b[12~", scan::F2},
    {"\x1b[13~", scan::F3},
    {"\x1b[14~", scan::F4},
    {"\x1b[15~", scan::F5},
    {"\x1b[17~", scan::F6},
    {"\x1b[18~", scan::F7},
    {"\x1b[19~", scan::F8},
    {"\x1b[20~", scan::F9},
    {"\x1b[21~", scan::F10},
    {"\x1b[23~", scan::F11},
    {"\x1b[24~", scan::F12},
    // The Linux console's F1-F5.
    {"\x1b[[A", scan::F1},
    {"\x1b[[B", scan::F2},
    {"\x1b[[C", scan::F3},
    {"\x1b[[D", scan::F4},
    {"\x1b[[E", scan::F5},
};

// The scan code of a sequence as it stands in the table; 0 when it is no key.
std::uint8_t ScanOf(std::string_view sequence) {
  for (const KeySequence& key : Sequences) {
    if (key.bytes == sequence) return key.scan;
  }
  return 0;
}

bool IsLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
std::uint8_t LetterScan(std::uint8_t b) { return scan::Alt(dos::UpCase(static_cast<char>(b))); }

}  // namespace

void Decoder::Feed(std::string_view bytes) {
  for (char c : bytes) Byte(static_cast<std::uint8_t>(c));
}

void Decoder::FeedPlain(std::string_view bytes) {
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == control::CtrlC) {
      proc::RequestBreak();
    } else {
      Push(b, 0);
    }
  }
}

void Decoder::TimeOut() {
  skipping_ = false;
  if (seq_len_ == 1) {
    Push(control::Escape, 0);  // a lone ESC
  } else if (seq_len_ == 2 && seq_[1] == 'O') {
    Push(0, scan::Alt('O'));  // Alt-O, not the start of a sequence after all
  } else if (seq_len_ == 2 && seq_[1] == '[') {
    Push(0, scan::AltBracket);
  }
  Drop();
}

bool Decoder::Pending() const { return seq_len_ > 0 || skipping_; }

bool Decoder::Take(Key& key) {
  if (head_ == tail_) return false;
  key = keys_[head_];
  head_ = (head_ + 1) % static_cast<int>(std::size(keys_));
  return true;
}

void Decoder::Push(std::uint8_t ascii, std::uint8_t scan) {
  const int next = (tail_ + 1) % static_cast<int>(std::size(keys_));
  if (next == head_) return;  // the buffer is full: the key is lost, as on the PC
  keys_[tail_] = Key{ascii, scan};
  tail_ = next;
}

void Decoder::Byte(std::uint8_t byte) {
  if (byte == control::CtrlC) {
    proc::RequestBreak();
    Drop();
    skipping_ = false;
    return;
  }
  if (skipping_) {
    if (byte >= 0x20 && byte <= 0x7E) {
      skipping_ = byte <= 0x3F;  // a final byte ends the sequence
      return;
    }
    skipping_ = false;
  }
  if (seq_len_ > 0) {
    Sequence(byte);
  } else if (byte == control::Escape) {
    seq_[0] = control::Escape;
    seq_len_ = 1;
  } else if (byte == control::Delete) {
    Push(control::Backspace, 0);
  } else if (byte == 0x00) {
    Push(0, scan::CtrlAt);
  } else {
    Push(byte, 0);
  }
}

void Decoder::Sequence(std::uint8_t byte) {
  auto append = [this, byte] {
    if (seq_len_ == static_cast<int>(sizeof seq_)) {
      Drop();  // far too long for a key: the rest of it is dropped too
      skipping_ = true;
    } else {
      seq_[seq_len_++] = static_cast<char>(byte);
    }
  };
  if (seq_len_ == 1) {
    if (byte == '[' || byte == 'O') {
      append();
    } else if (byte == control::Escape) {
      Push(control::Escape, 0);  // the first ESC stood alone; the second may begin a sequence
    } else if (IsLetter(byte)) {
      Push(0, LetterScan(byte));
      Drop();
    } else {
      Drop();
    }
    return;
  }
  if (seq_[1] == '[' && seq_len_ == 2 && byte == '[') {
    append();  // the Linux console's F1-F5: ESC [ [ A..E
    return;
  }
  if (seq_len_ == 3 && seq_[2] == '[') {
    std::string sequence(seq_, 3);
    sequence += static_cast<char>(byte);
    if (const std::uint8_t code = ScanOf(sequence)) Push(0, code);
    Drop();
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    Finish(byte);
    Drop();
  } else if (byte >= 0x20 && byte <= 0x3F) {
    append();
  } else {
    Drop();  // a broken sequence: the byte is a key of its own
    Byte(byte);
  }
}

void Decoder::Finish(std::uint8_t final_byte) {
  int first = -1;
  bool in_first = true;
  for (int i = 2; i < seq_len_; ++i) {
    const char c = seq_[i];
    if (c >= '0' && c <= '9') {
      if (in_first) first = (first < 0 ? 0 : first) * 10 + (c - '0');
      if (first > 999) return;
    } else if (c == ';') {
      in_first = false;  // what follows are modifiers: the key is the same
    } else {
      return;  // a private marker or intermediate: not a key
    }
  }
  // The key without its modifiers; "ESC [ n ~" by its first number.
  std::string sequence{control::Escape, seq_[1]};
  if (final_byte == '~' && first >= 0) sequence += std::to_string(first);
  sequence += static_cast<char>(final_byte);
  if (const std::uint8_t code = ScanOf(sequence)) Push(0, code);
}

}  // namespace keyboard
