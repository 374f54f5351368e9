// The local console's state, shared by the files that make up the console
// (output, output target, hold-back, BIOS services, redraw, screen dump).
// What each of them offers the others is in its own header. Only platform/console uses it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/ansi_driver.h"
#include "platform/console/terminal_view.h"

namespace console::internal {

enum class Kind {
  Undecided,  // the caller's line is not known yet
  None,       // the sysop sees nothing outside
  Plain,      // a stream that gets the bytes as written
  Drawn,      // a terminal the screen buffer is drawn on
};

constexpr std::size_t PlainFlushBytes = 4096;
constexpr std::size_t HeldBackLimit = 1 << 20;
constexpr std::int64_t RedrawMs = 30;

struct Console {
  Kind kind = Kind::Undecided;
  bool hold_back = false;  // undecided, with a plain stream to release to
  std::string held;        // bytes held back until the line is known
  int out_fd = -1;
  int keyboard_fd = -1;
  bool owns_fd = false;  // out_fd (and keyboard_fd, the same) was opened here
  std::string pending;   // bytes for a plain stream not written yet
  int deferred_error = 0;
  bool terminal_lost = false;
  AnsiDriver driver;
  TerminalView view;
  std::uint8_t text_attribute = 0x07;
  std::int64_t last_tick_ms = 0;
  std::uint64_t ticks = 0;
  std::string screen_path;
  int std_out = STDOUT_FILENO;
  int std_in = STDIN_FILENO;
  bool finisher_registered = false;
};

Console& State();

// The output (console.cpp): writes what a plain stream has pending.
int FlushPlain();

}  // namespace console::internal
