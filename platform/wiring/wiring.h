// The one place that connects the platform's services: at start-up, when
// the caller's line is chosen, at every write to the local console and at
// every wait. The services below never call each other upwards; what one
// needs of a higher one is connected here (see platform/README.md).
#pragma once

#include <string_view>

namespace wiring {

// Registers the platform's settings (each service's own rows) in the table
// of settings.
void RegisterPlatformSettings();

// Connects the services: every pause (dos::Delay) first puts what was
// written on the sysop's screen, and the line of a run-time error left at
// the end of the process goes to the local console. Start does it; tests
// that need it without a start-up call it.
void Connect();
// Start-up, once, before anything is written: connects the services and
// opens the local console as QU_CONSOLE says.
void Start();

// The caller's line is chosen (or named by the drop file: the line need not
// be open yet). The local console, when it holds its output back until
// then, is released to standard output or, when the caller is on standard
// input and output, dropped. Only the first call decides.
void LocalCall();
void CallerLineOpened(int port);

// Writes to the local console as the kit does: a pending break ends the
// process first, and at every tick of writing the keyboard is looked at (so
// that Ctrl-C is seen during long output). Returns 0 or the DOS error of a
// failed write.
int WriteConsole(std::string_view bytes);
// A line for the sysop on standard error, only where that is a channel of
// its own: not while the caller's line `port` is standard input and output
// (a board may pass the door's standard error on to the caller) and not
// when standard error shows on the local screen already. Its control bytes
// become "?" (platform/dos/plain_text.h).
void ToStandardError(std::string_view line, int port);

// A pass of a wait that has nothing of its own to wait for; also the
// longest pass while a line's carrier can only be seen by asking its modem
// lines.
constexpr int PassMs = 100;

// One pass of a wait for input: the sysop's view is brought up to date,
// the processor given up until a local key or line data arrives, a signal
// comes (a break, a hang-up, a resize of the sysop's terminal) or `max_ms`
// pass (a lone ESC under way shortens it to the rest of its short wait, a
// carrier seen only by asking to a pass), then a break is taken. Nothing
// wakes it otherwise: the caller gives as `max_ms` the time until it has
// something to do.
void WaitForInput(int max_ms = PassMs);
// Function 00h as Pascal's ReadKey: the character, or 0 and then the scan
// code of an extended key; waits (without burning the processor) until a
// key comes.
char ReadKey();

}  // namespace wiring
