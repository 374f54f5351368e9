// The telnet filter on any bytes from the line: split into pieces anywhere,
// it gives the same data, the same answers and the same negotiated state as
// in one piece, and the data never holds more bytes than came in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/fossil/telnet.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte is the size of the pieces of the split run.
  const std::size_t piece = data[0] % 16 + 1;
  std::span<const std::uint8_t> input(data + 1, size - 1);

  fossil::TelnetFilter whole;
  std::string whole_data, whole_replies;
  whole.Receive(input, whole_data, whole_replies);

  fossil::TelnetFilter split;
  std::string split_data, split_replies;
  for (std::size_t at = 0; at < input.size(); at += piece)
    split.Receive(input.subspan(at, std::min(piece, input.size() - at)), split_data, split_replies);

  fuzz::Require(whole_data == split_data);
  fuzz::Require(whole_replies == split_replies);
  fuzz::Require(whole_data.size() <= input.size());
  for (int option = 0; option < 256; ++option) {
    const auto o = static_cast<std::uint8_t>(option);
    fuzz::Require(whole.Local(o) == split.Local(o) && whole.Remote(o) == split.Remote(o));
  }
  return 0;
}
