// The door's settings in the table of settings (where the door log goes,
// the user base, the new user's number, Synchronet's directories, what
// happens when the door is busy, the report for the sysop, the extra
// checks, what the caller is told), registered after the kit's and the
// platform's.
#pragma once

void RegisterDoorSettings();
