// The sysop's terminal while the door runs: raw mode for the keyboard and
// the alternate screen for the view, and putting both back exactly as they
// were. Besides the normal end, a fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGQUIT) puts the terminal back from its handler (write
// and tcsetattr only) and then lets the signal take its course as before;
// a process that leaves through exit() puts it back from an atexit handler.
#pragma once

#include <string>

namespace console::terminal {

// Saves the terminal's settings and puts it in raw mode: no echo, no line
// editing, no signals from keys (Ctrl-C arrives as 03h), no output
// processing. Does nothing for a descriptor that is not a terminal or
// whose terminal is in raw mode by the door already. False on failure.
bool MakeRaw(int fd);
// Switches the terminal to the alternate screen; the leave sequence is
// written when the terminal is put back.
void EnterScreen(int fd);
// Text written to the terminal on `fd` right after it has left the
// alternate screen at the normal end (not from a signal handler): the
// door's last screen, so that it stays on the sysop's terminal.
void SetClosingText(int fd, std::string text);
// Puts back every terminal, in the reverse order they were changed.
void RestoreAll();
// True while some terminal is changed.
bool AnyChanged();

}  // namespace console::terminal
