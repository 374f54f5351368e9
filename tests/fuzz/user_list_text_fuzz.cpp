// The text form of `userlist make` on any line. A line is split or refused
// with a reason; the fields split from it, written back escaped as `list`
// writes them, split again to the same fields; any bytes as fields (the
// input cut at its 00h bytes) survive the same way; and a user number read
// is the number its decimal form gives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/user_base/user_list_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string Joined(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? " | " : "") + user_list_text::Escape(fields[i]);
  return line;
}

void RequireRoundTrip(const std::vector<std::string>& fields) {
  const std::string line = Joined(fields);
  for (const char c : line) fuzz::Require(c >= 0x20 && c < 0x7F);
  std::vector<std::string> again;
  std::string error;
  fuzz::Require(user_list_text::SplitFields(line, again, error));
  fuzz::Require(again == fields);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::Bytes(data, size);
  std::vector<std::string> fields;
  std::string error;
  if (user_list_text::SplitFields(input, fields, error)) {
    fuzz::Require(!fields.empty());
    RequireRoundTrip(fields);
    std::int16_t number = 0;
    if (user_list_text::ParseUserNumber(fields[0], number)) {
      std::int16_t again = 0;
      fuzz::Require(user_list_text::ParseUserNumber(std::to_string(number), again) && again == number);
    }
  } else {
    fuzz::Require(!error.empty());
  }

  std::vector<std::string> any(1);
  for (const char c : input) {
    if (c == '\0') {
      any.emplace_back();
    } else {
      any.back() += c;
    }
  }
  RequireRoundTrip(any);
  return 0;
}
