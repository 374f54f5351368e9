// Node use: the caller's node, the online message file, the RAXIT exit
// semaphore and the door's own in-use semaphore.
#pragma once

#include <cstdint>

std::int16_t FindCallerNode();
void CheckOnlineMessage();
void CheckRaxit();
// TRUE when the door is in use on another node (its file has been shown to
// the caller); FALSE when this run now holds the door (InUseHeld).
bool CheckInUse();
// Gives the door free again: deletes the in-use file when this process
// holds it, and only then; another node's file stays where it is.
void ReleaseInUse();
