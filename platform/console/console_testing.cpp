/*
 * Brings the shared console and the screen buffer to a known blank start for a test, and swaps the
 * standard descriptors.
 */
#include "platform/console/console_testing.h"

#include <cstddef>
#include <cstdint>

#include "platform/console/console_state.h"
#include "platform/console/output_target.h"
#include "platform/dos/clock.h"
#include "platform/video/video.h"

namespace console {

void ResetConsoleForTest(int fd) {
  internal::Console& c = internal::State();
  // Must come before the kind is set below: it leaves None, which stays when fd is negative.
  internal::Detach();
  std::uint8_t* cells = video::ScreenBuffer();
  for (std::size_t i = 0; i < video::BufferBytes; i += 2) {
    cells[i] = 0x20;
    cells[i + 1] = 0x07;
  }
  video::TakeChanged();
  c.driver.Reset();
  c.text_attribute = 0x07;
  c.deferred_error = 0;
  c.screen_path.clear();
  c.last_tick_ms = dos::CurrentClock().SteadyMs();
  if (fd >= 0) {
    // Detach cleared owns_fd, so the test's descriptor is not closed by the console.
    c.kind = internal::Kind::Plain;
    c.out_fd = fd;
  }
}

void SetStandardStreamsForTest(int output_fd, int input_fd) {
  internal::State().std_out = output_fd;
  internal::State().std_in = input_fd;
}

}  // namespace console
