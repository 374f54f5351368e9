// Synchronet's user base on any bytes: user.tab (3.20 and later) or user.dat
// (older), as the board may leave it half-written. Every user read has a
// number above the one before, and the pass ends.
//
// The first byte chooses: bit 0 user.dat instead of user.tab.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/user_base/user_base.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Fresh();
  const std::string name = (data[0] & 1) != 0 ? "user.dat" : "user.tab";
  TempDir::Write(name, std::string(fuzz::Bytes(data + 1, size - 1)));
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase({UserBaseFormat::Synchronet, name}, reason);
  fuzz::Require(base != nullptr);
  BaseUser user;
  std::int64_t last = 0;
  std::size_t users = 0;
  while (base->Next(user)) {
    fuzz::Require(user.UserNumber > last);
    last = user.UserNumber;
    fuzz::Require(++users <= size);
  }
  return 0;
}
