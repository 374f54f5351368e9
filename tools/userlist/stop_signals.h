// Ctrl-C, SIGTERM and SIGHUP stop the tool at once, with a line that says so
// and exit 2.
#pragma once

namespace userlist {

// A tool, not a door: Ctrl-C, SIGTERM and SIGHUP stop it at once, with a
// line that says so and exit 2 (a run cut short found nothing for sure);
// the list an import was writing under its temporary name is removed.
void StopOnSignals();

}  // namespace userlist
