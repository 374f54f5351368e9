// MIRABEX_NOTIFY on any value. Every target between the semicolons is
// either read or rejected with a reason, in the value's order; a target
// read keeps its text for the door log, names a place taken from that
// text, and a Synchronet user given is a number from 1.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/notify/notify_setting.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value = fuzz::Bytes(data, size);
  std::vector<std::string> pieces;
  for (std::size_t start = 0; start <= value.size();) {
    const std::size_t semicolon = value.find(';', start);
    const std::size_t end = semicolon == std::string_view::npos ? value.size() : semicolon;
    if (end > start) pieces.emplace_back(value.substr(start, end - start));
    start = end + 1;
  }

  std::vector<std::string> seen;
  const std::vector<NotifyTarget> targets =
      ParseNotifyTargets(value, [&](std::string_view text, const std::string& reason) {
        fuzz::Require(!reason.empty());
        seen.emplace_back(text);
      });
  std::size_t next_target = 0;
  for (const std::string& piece : pieces) {
    if (next_target < targets.size() && targets[next_target].Text == piece) {
      const NotifyTarget& target = targets[next_target++];
      fuzz::Require(!target.Place.empty());
      fuzz::Require(piece.find(target.Place) != std::string::npos);
      if (target.Kind == NotifyKind::Synchronet && target.UserNumber != 0) {
        fuzz::Require(piece.find(std::to_string(target.UserNumber)) != std::string::npos);
      }
    } else {
      fuzz::Require(!seen.empty() && seen.front() == piece);
      seen.erase(seen.begin());
    }
  }
  fuzz::Require(next_target == targets.size() && seen.empty());
  return 0;
}
