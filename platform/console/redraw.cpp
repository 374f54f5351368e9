// Bringing a drawn terminal up to date: at every flush, and on the tick
// every ~30 ms of writing.
#include "platform/console/redraw.h"

#include <sys/ioctl.h>

#include <string>

#include "platform/console/console.h"
#include "platform/console/console_state.h"
#include "platform/dos/clock.h"
#include "platform/dos/full_write.h"
#include "platform/video/video.h"

namespace console {

namespace internal {

void Redraw() {
  Console& c = State();
  if (c.terminal_lost) return;
  winsize ws{};
  if (::ioctl(c.out_fd, TIOCGWINSZ, &ws) == 0) c.view.SetSize(ws.ws_col, ws.ws_row);
  video::TakeChanged();
  std::string out;
  c.view.Render(video::ScreenBuffer(), c.driver.Column(), c.driver.Row(), c.driver.TakeBells(), out);
  if (!out.empty() && dos::WriteFully(c.out_fd, out.data(), out.size()) != 0) {
    // The sysop's terminal went away; the door goes on without its view.
    c.terminal_lost = true;
  }
}

void Tick() {
  Console& c = State();
  const std::int64_t now = dos::CurrentClock().SteadyMs();
  if (now - c.last_tick_ms < RedrawMs) return;
  c.last_tick_ms = now;
  ++c.ticks;
  if (c.kind == Kind::Drawn) Redraw();
}

}  // namespace internal

std::uint64_t Ticks() { return internal::State().ticks; }

}  // namespace console
