// Node use: the caller's node, the online message file, the RAXIT exit
// semaphore and the door's own in-use semaphore.
#pragma once

#include <cstdint>

#include "kit/common/fixed_text.h"

std::int16_t FindCallerNode();
void CheckOnlineMessage();
void CheckRaxit();
// TRUE when the door is in use on another node (its file has been shown to
// the caller); FALSE when this run now holds the door (InUseHeld).
//
// The holder keeps an advisory lock on its in-use file while it runs (see
// platform/dos/held_files.h). A file found in place whose lock can be had
// and whose content is exactly the five lines the door writes was left by a
// run that is gone (killed, or a machine that lost power): it is removed
// (StaleInUseRemoved) and the door is free. A file the door did not write,
// such as a sysop's own notice, and a file whose holder runs are shown. A
// name that is no regular file (a link, a FIFO, a device) is neither shown
// nor removed: the caller gets the door's own notice that it is in use.
bool CheckInUse();
// The same test without showing the file: TRUE when the door is in use on
// another node, and nothing has been shown yet (ShowInUse does it).
bool FindInUse();
// Shows the in-use file to the caller, as CheckInUse does, waiting for Enter
// (the door's own notice in place of a name that is no regular file).
void ShowInUse();
// The caller the in-use file names, when it is a file the door wrote (any
// title); empty for any other file, or a name that is no regular file. The
// file is the one FindInUse found, as it was then: one its holder has
// removed since is still named and shown as it was decided on.
Text35 InUseHolderName();
// Gives the door free again: deletes the in-use file when this process
// holds it, and only then; another node's file stays where it is. A failed
// deletion is a run-time error.
void ReleaseInUse();
// The same for the ends of the process: 0 or the DOS error, never an end.
int TryReleaseInUse();
