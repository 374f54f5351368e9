// The door log: MIRABEX.LOG in the door directory. No board shows a door's
// exit code to anyone, so what the door has to tell the sysop about a run
// (how it ended, a setting it could not use) goes into this file.
#pragma once

#include <string_view>

// The log is MIRABEX.LOG in the door directory; QU_LOG=PATH puts it
// elsewhere (a Linux or DOS name) and QU_LOG=none turns it off (no line
// in a file, none on standard error). Each line is
// appended in one write under the file's lock, as the message file's lines
// are, so doors on many nodes never tear a line.

// Appends one line to the door log, stamped with the date and time. A log
// that cannot be written is passed over: it never changes how a run ends.
// The line goes to standard error too, where that is a channel of its own:
// not while the caller is on standard input and output (a board may pass
// the door's standard error on to the caller), and not when standard error
// is the local screen.
void WriteDoorLogLine(std::string_view text);
