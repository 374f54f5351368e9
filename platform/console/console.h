// The local console: the process's standard output as the kit sees it, and
// the BIOS console services.
//
// What the kit writes to standard output goes through the console driver of
// the platform, which understands what a DOS console ANSI driver understood
// (SGR 0/1/5/7/30-37/40-47, ESC[2J, ESC[K, cursor position and moves, save
// and restore; CR, LF, BS, BEL, FF, TAB) and writes into the screen buffer
// (platform/video) with the cursor, scrolling at row 25.
//
// QU_CONSOLE chooses where the sysop sees it: "stdio" (standard output),
// "tty" (the controlling terminal), a device path, or "none". By default it
// is standard output, or none when the caller's line is standard input and
// output. On a terminal the screen buffer is drawn there (code page 437 as
// UTF-8, attributes as colours, only changed cells), and the terminal is put
// back as it was at every end of the process. When the console is not a
// terminal the bytes written go there unchanged, as a redirected DOS door's
// output did. QU_SCREEN names a file that receives the final screen at the
// end of the process (see platform/console/screen_dump.h).
//
// Test resets are in platform/console/console_testing.h.
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

// Standard output, one character at a time through the console driver.
// Returns 0 or the DOS error of a failed write.
int Write(std::string_view bytes);
int WriteChar(char c);
// Pushes out what has been written: to a plain stream the buffered bytes,
// to a terminal a redraw of the changed cells.
int Flush();
// The same before a wait, where nobody takes an error: a failed write is
// reported by the next Write.
void FlushBeforeWait();

// True once a drawn terminal has gone away (the door goes on without it).
bool TerminalLost();
// True when the descriptor shows on the sysop's screen: the same file or
// terminal as the console's output.
bool ShowsOnConsole(int fd);

}  // namespace console
