// Lines 35 and 36 of a DOOR.SYS: Envy's own file, ENiGMA½'s "N/A", and
// files too short to name anyone.
#include <gtest/gtest.h>

#include <string>

#include "app/notify/door_sys_names.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(DoorSysNames, TheSysopAndTheLoginOfTheFileEnvyWrote) {
  // The path is built from the source directory, so the test does not depend on the directory it
  // is started in.
  const DoorSysNames names =
      ReadDoorSysNames(std::string(MIRABEX_SOURCE_DIR) + "/tests/kit/session/data/envy/door.sys");
  EXPECT_EQ(names.Sysop, "sysop");
  EXPECT_EQ(names.Login, "caller1");
}

TEST(DoorSysNames, NotApplicableAnEmptyLineAShortFileAndNoFileNameNoOne) {
  TempDir dir;
  std::string lines;
  for (int i = 1; i <= 34; ++i) lines += "x\r\n";
  TempDir::Write("enigma.sys", lines + "N/A\r\nNexus.6\r\n");
  TempDir::Write("empty.sys", lines + "  \r\n");
  TempDir::Write("short.sys", "COM1:\r\n");
  EXPECT_EQ(ReadDoorSysNames("enigma.sys").Sysop, "");
  EXPECT_EQ(ReadDoorSysNames("enigma.sys").Login, "Nexus.6");
  EXPECT_EQ(ReadDoorSysNames("empty.sys").Sysop, "");
  EXPECT_EQ(ReadDoorSysNames("empty.sys").Login, "");
  EXPECT_EQ(ReadDoorSysNames("short.sys").Sysop, "");
  EXPECT_EQ(ReadDoorSysNames("nothere.sys").Login, "");
}

}  // namespace
