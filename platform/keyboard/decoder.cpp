// The terminal's key sequences as BIOS keys.
//
//   F1-F4        ESC O P..S, ESC [ 11~..14~, ESC [ 1;m P..S, ESC [ [ A..D
//   F5           ESC [ 15~, ESC [ [ E
//   F6-F10       ESC [ 17~..21~            (F11, F12: ESC [ 23~, 24~)
//   arrows       ESC [ A..D, ESC O A..D    (up, down, right, left)
//   Home, End    ESC [ H / F, ESC O H / F, ESC [ 1~ / 4~, ESC [ 7~ / 8~
//   Insert       ESC [ 2~       Delete     ESC [ 3~
//   Page Up      ESC [ 5~       Page Down  ESC [ 6~
//   Shift-Tab    ESC [ Z
//   Alt-letter   ESC and the letter
#include <cstddef>

#include "platform/keyboard/keyboard.h"
#include "platform/process/termination.h"

namespace keyboard {
namespace {

constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t CtrlC = 0x03;

enum Scan : std::uint8_t {
  BackTab = 0x0F,
  F1 = 0x3B,  // F2-F10 follow: 3Ch-44h
  Home = 0x47,
  Up = 0x48,
  PageUp = 0x49,
  Left = 0x4B,
  Right = 0x4D,
  End = 0x4F,
  Down = 0x50,
  PageDown = 0x51,
  Insert = 0x52,
  Delete = 0x53,
  F11 = 0x85,
  F12 = 0x86,
};

// Alt with a letter: the scan code of the letter's key.
constexpr std::uint8_t AltLetter[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
};
constexpr std::uint8_t AltBracket = 0x1A;  // Alt-[

bool IsLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
std::uint8_t LetterScan(std::uint8_t b) { return AltLetter[(b | 0x20) - 'a']; }

// The key of "ESC [ n ~".
std::uint8_t TildeKey(int n) {
  switch (n) {
    case 1: case 7: return Home;
    case 2: return Insert;
    case 3: return Delete;
    case 4: case 8: return End;
    case 5: return PageUp;
    case 6: return PageDown;
    case 11: case 12: case 13: case 14: case 15: return static_cast<std::uint8_t>(F1 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<std::uint8_t>(F1 + 5 + n - 17);
    case 23: return F11;
    case 24: return F12;
    default: return 0;
  }
}

}  // namespace

void Decoder::Feed(std::string_view bytes) {
  for (char c : bytes) Byte(static_cast<std::uint8_t>(c));
}

void Decoder::FeedPlain(std::string_view bytes) {
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == CtrlC) {
      proc::RequestBreak();
    } else {
      Push(b, 0);
    }
  }
}

void Decoder::TimeOut() {
  skipping_ = false;
  if (seq_len_ == 1) {
    Push(Esc, 0);  // a lone ESC
  } else if (seq_len_ == 2 && seq_[1] == 'O') {
    Push(0, LetterScan('O'));  // Alt-O, not the start of a sequence after all
  } else if (seq_len_ == 2 && seq_[1] == '[') {
    Push(0, AltBracket);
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
  if (byte == CtrlC) {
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
  } else if (byte == Esc) {
    seq_[0] = static_cast<char>(Esc);
    seq_len_ = 1;
  } else if (byte == 0x7F) {
    Push(0x08, 0);
  } else if (byte == 0x00) {
    Push(0, 0x03);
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
    } else if (byte == Esc) {
      Push(Esc, 0);  // the first ESC stood alone; the second may begin a sequence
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
    if (byte >= 'A' && byte <= 'E') Push(0, static_cast<std::uint8_t>(F1 + byte - 'A'));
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
  const bool csi = seq_[1] == '[';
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
  std::uint8_t scan = 0;
  switch (final_byte) {
    case 'A': scan = Up; break;
    case 'B': scan = Down; break;
    case 'C': scan = Right; break;
    case 'D': scan = Left; break;
    case 'H': scan = Home; break;
    case 'F': scan = End; break;
    case 'P': case 'Q': case 'R': case 'S':
      scan = static_cast<std::uint8_t>(F1 + final_byte - 'P');
      break;
    case 'Z':
      if (csi) scan = BackTab;
      break;
    case '~':
      if (csi) scan = TildeKey(first);
      break;
    default:
      break;
  }
  if (scan != 0) Push(0, scan);
}

}  // namespace keyboard
