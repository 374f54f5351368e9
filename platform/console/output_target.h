// Where the sysop sees the console (QU_CONSOLE), and the console's part of
// every end of the process.
#pragma once

namespace console {

// Opens the local console as the settings say; called once by the
// platform's start-up (wiring::Start), before anything is written.
void OpenConsole();
// Registers the console's settings (QU_CONSOLE, QU_SCREEN) in the table of
// settings.
void RegisterConsoleSettings();
// The descriptor the local keyboard is read from, or -1.
int KeyboardDescriptor();
// True when the console is a terminal that is drawn cell by cell.
bool IsDrawnTerminal();
// The console's part of every end of the process (registered with
// proc::AtProcessEnd by OpenConsole): output still held back is dropped, a
// plain stream gets what is buffered, a terminal its last redraw and then
// its settings back; then the screen dump, when QU_SCREEN is set.
void FinishConsole();

namespace internal {

// Takes a stream as the console, shows nothing, gives back what the
// console holds.
void Attach(int out_fd, int keyboard_fd, bool owns);
void SetNone();
void Detach();

}  // namespace internal

}  // namespace console
