// The door log: MIRABEX.LOG in the door directory. No board shows a door's
// exit code to anyone, so what the door has to tell the sysop about a run
// (how it ended, a setting it could not use) goes into this file.
#pragma once

#include <string_view>

// Appends one line to the door log, stamped with the date and time. A log
// that cannot be written is passed over: it never changes how a run ends.
void WriteDoorLogLine(std::string_view text);
