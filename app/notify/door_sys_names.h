// The names a DOOR.SYS carries beyond what the door reads of it for the
// call: line 35 the sysop's name and line 36 the caller's login (Envy
// writes its `sysop name` and the login there, WWIV its sysop and the
// alias; ENiGMA½ writes "N/A" on line 35). The sysop's report uses them to
// reach the sysop and to name the new user by his login.
#pragma once

#include <string>
#include <string_view>

struct DoorSysNames {
  std::string Sysop;  // empty: none named ("N/A" is none)
  std::string Login;  // empty: none named
};

// Lines 35 and 36 of the DOOR.SYS at `path` (a Linux or DOS name); both
// empty for a file that cannot be read or has fewer lines.
DoorSysNames ReadDoorSysNames(std::string_view path);

// The same for the drop file of this run, when the board named a DOOR.SYS
// (QU_DROPFILE); both empty otherwise.
DoorSysNames DoorSysNamesOfThisRun();
