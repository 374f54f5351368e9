// A user as the tests compare what was read or written: the number and the
// four texts, owned, printed in a failure.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace fixture {

struct ComparedUser {
  std::int32_t Number;
  std::string Name, RealName, Address, Phone;
  bool operator==(const ComparedUser&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ComparedUser& u) {
  return out << "#" << u.Number << " " << u.Name << " | " << u.RealName << " | " << u.Address << " | " << u.Phone;
}

}  // namespace fixture
