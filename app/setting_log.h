// The settings the door could not use, named in the door log: no board shows
// the door's screen or its exit code, so a value the door passes over must
// leave a line on disk.
#pragma once

// Writes one door log line for each setting problem found since the last
// call (variable, value, reason).
void LogSettingProblems();
