#include "platform/idle/idle.h"

#include <vector>

#include "platform/dos/clock.h"
#include "platform/fossil/driver.h"
#include "platform/keyboard/keyboard.h"

namespace idle {

void WaitForInput(int max_ms) {
  std::vector<int> fds = fossil::InputDescriptors();
  const int keyboard_fd = keyboard::InputDescriptor();
  if (keyboard_fd >= 0) fds.push_back(keyboard_fd);
  // A lone ESC becomes a key when its short wait is over, not a pass later.
  const int escape_left = keyboard::EscapeWaitLeftMs();
  if (escape_left >= 0 && escape_left < max_ms) max_ms = escape_left;
  dos::CurrentClock().Wait(max_ms, fds);
}

}  // namespace idle
