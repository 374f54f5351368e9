// The duplicate checks: the new user's real name, phone number and address
// against every other user's in the run's user base, and the extra checks
// MIRABEX_CHECKS names. Each finding is the sysop's line in the message file;
// the caller is told of a finding of the three as MIRABEX_CALLER_SEES says,
// never of an extra one.
#pragma once

void CheckDuplicates();
