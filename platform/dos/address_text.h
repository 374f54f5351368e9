// A network address in its usual written form: dotted for IPv4, with colons
// for IPv6 (as the boards keep a caller's address in binary).
#pragma once

#include <cstddef>

namespace dos {

// The text of the 4-byte IPv4 (`v4`) or 16-byte IPv6 `address` into `out`
// of `room` bytes (46 hold any), ended by a NUL: whether it fitted.
bool AddressText(const unsigned char* address, bool v4, char* out, std::size_t room);

}  // namespace dos
