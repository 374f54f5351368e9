// The wake-up of a wait by a signal: a pipe that the signal handlers write
// one byte into, so that a wait watching its reading end ends at once, also
// for a signal that came just before the wait began (a wait that only
// counted on being interrupted would sleep through it).
#pragma once

namespace proc {

// The reading end; -1 when the pipe could not be made (a wait then still
// ends at a signal that interrupts it).
int SignalWakeDescriptor();
// Empties the pipe after a wait, so that the next wait sleeps again.
void TakeSignalWakes();
// A resize of the sysop's terminal (SIGWINCH) wakes the waits too, so that
// the view is drawn again at its new size. Only a drawn terminal asks.
void WakeOnResize();

namespace internal {

// Makes the pipe (once). Called where the signal handlers are installed.
void MakeSignalWake();
// From a signal handler: one byte into the pipe. Async-signal-safe.
void WakeFromSignal();

}  // namespace internal

}  // namespace proc
