// The keyboard decoder on any bytes from the local terminal: fed in pieces
// it decodes the same keys as fed one byte at a time, and the short wait after a
// lone ESC always ends any sequence under way.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/keyboard/decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::vector<std::uint16_t> Keys(keyboard::Decoder& decoder) {
  std::vector<std::uint16_t> keys;
  keyboard::Key key;
  while (decoder.Take(key)) keys.push_back(static_cast<std::uint16_t>(key.ascii << 8 | key.scan));
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Fresh();
  const std::size_t piece = data[0] % 8 + 1;
  const std::string_view input = fuzz::Bytes(data + 1, size - 1);

  // Keys are taken after every piece, so that the decoder's buffer of keys
  // never fills in one run and not in the other.
  keyboard::Decoder bytewise, pieces;
  std::vector<std::uint16_t> byte_keys, piece_keys;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    const std::string_view part = input.substr(at, piece);
    for (char c : part) {
      bytewise.Feed(std::string_view(&c, 1));
      for (std::uint16_t k : Keys(bytewise)) byte_keys.push_back(k);
    }
    pieces.Feed(part);
    for (std::uint16_t k : Keys(pieces)) piece_keys.push_back(k);
  }
  fuzz::Require(bytewise.Pending() == pieces.Pending());
  bytewise.TimeOut();
  pieces.TimeOut();
  fuzz::Require(!bytewise.Pending() && !pieces.Pending());
  for (std::uint16_t k : Keys(bytewise)) byte_keys.push_back(k);
  for (std::uint16_t k : Keys(pieces)) piece_keys.push_back(k);
  fuzz::Require(byte_keys == piece_keys);

  keyboard::Decoder plain;
  plain.FeedPlain(input);
  (void)Keys(plain);
  return 0;
}
