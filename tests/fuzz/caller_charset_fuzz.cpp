// The caller's UTF-8 on any bytes. Decoded in two pieces (split where the
// first two bytes say) it gives what it gives in one; no more bytes come out
// than went in; and the door's own output, every byte sent in the caller's
// UTF-8, decodes back to the very bytes the door wrote.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fossil/caller_charset.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t split = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % (size - 1);
  const std::string_view input = fuzz::Bytes(data + 2, size - 2);

  std::string whole;
  fossil::CallerInput(fossil::CallerCharset::Utf8).Decode(input, whole);
  std::string pieces;
  fossil::CallerInput in_pieces(fossil::CallerCharset::Utf8);
  in_pieces.Decode(input.substr(0, split), pieces);
  in_pieces.Decode(input.substr(split), pieces);
  fuzz::Require(whole == pieces);
  fuzz::Require(whole.size() <= input.size());

  std::string sent;
  for (const char c : input) fossil::EncodeForCaller(fossil::CallerCharset::Utf8, static_cast<std::uint8_t>(c), sent);
  std::string back;
  fossil::CallerInput(fossil::CallerCharset::Utf8).Decode(sent, back);
  fuzz::Require(back == input);

  std::string plain;
  fossil::CallerInput(fossil::CallerCharset::Cp437).Decode(input, plain);
  fuzz::Require(plain == input);
  return 0;
}
