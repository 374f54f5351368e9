/*
 * Checks the fixed answers about version and file sharing, and the multitasker check that depends
 * on the QU_DESQVIEW variable.
 */
#include "platform/dos/system.h"
#include "platform/dos/system_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(System, VersionAndSharing) {
  dos::Version version = dos::GetVersion();
  EXPECT_EQ(version.major, 5);
  EXPECT_EQ(version.minor, 0);
  EXPECT_EQ(dos::ShareInstallCheck(), 0xFF);
  // The second argument is the retry count, which is read back below.
  dos::SetSharingRetry(10, 8);
  EXPECT_EQ(dos::SharingRetriesForTest(), 8);
}

// A positive answer needs three things together: the variable set to ON in either case, and both
// register values matching. The last two rows each spoil one register while the switch stays on.
TEST(System, DesqviewAnswersOnlyWhenSwitchedOn) {
  struct Case {
    const char* value;  // nullptr: unset
    std::uint16_t cx, dx;
    bool present;
  };
  const Case cases[] = {
      {nullptr, 0x4445, 0x5351, false}, {"ON", 0x4445, 0x5351, true},  {"on", 0x4445, 0x5351, true},
      {"OFF", 0x4445, 0x5351, false},   {"ON", 0x4445, 0x0000, false}, {"ON", 0x0000, 0x5351, false},
  };
  for (const Case& c : cases) {
    if (c.value != nullptr) {
      setenv("QU_DESQVIEW", c.value, 1);
    } else {
      unsetenv("QU_DESQVIEW");
    }
    std::uint16_t ax = dos::MultitaskerCheck(c.cx, c.dx);
    if (c.present) {
      EXPECT_EQ(ax, 0x0200) << c.value;
    } else {
      EXPECT_EQ(ax & 0xFF, 0xFF) << (c.value ? c.value : "unset");
    }
  }
  unsetenv("QU_DESQVIEW");
}

}  // namespace
