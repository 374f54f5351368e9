// The report of a run for the sysop, sent where the sysop reads (the
// setting MIRABEX_NOTIFY, app/notify/notify_setting.h): for every run that
// has findings or did not check its new user, and for every run at all with
// MIRABEX_NOTIFY_ALL=ON.
//
// It never holds up the caller or the board: the report goes out while the
// caller reads the closing prompt (a run that ends before it sends its
// report at its end), and the door waits for it at most a few seconds when
// it ends, then abandons it. A failure is a door-log line; it never changes
// the exit code, the message file or what the caller sees.
#pragma once

// A run begins: reads the settings and forgets the lines of an earlier run.
void SetUpNotifying();
// The run has reached its closing prompt: the report goes out now.
void StartNotifying();
// At the process end: a run that ended before its prompt sends its report
// now; then the delivery is waited for (or abandoned) and its door-log
// lines are written.
void FinishNotifying();
