#include "platform/wiring/wiring.h"

#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/hold_back.h"
#include "platform/console/output_target.h"
#include "platform/console/redraw.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos_settings.h"
#include "platform/dos/full_write.h"
#include "platform/dos/plain_text.h"
#include "platform/fossil/driver.h"
#include "platform/fossil/line_settings.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/signal_wake.h"
#include "platform/process/termination.h"
#include "platform/video/video.h"

namespace wiring {
namespace {

void ErrorLineToConsole(std::string_view line) { WriteConsole(line); }

// Gives the processor up until a local key or line data arrives, a signal
// comes, or `max_ms` pass, whichever is first. A lone ESC under way
// shortens it to the rest of its short wait, so that it becomes a key then
// and not a pass later; a line whose carrier only its modem lines show
// shortens it to a pass.
void GiveUpProcessor(int max_ms) {
  std::vector<int> fds = fossil::InputDescriptors();
  const int keyboard_fd = keyboard::InputDescriptor();
  if (keyboard_fd >= 0) fds.push_back(keyboard_fd);
  const int wake_fd = proc::SignalWakeDescriptor();
  if (wake_fd >= 0) fds.push_back(wake_fd);
  const int escape_left = keyboard::EscapeWaitLeftMs();
  if (escape_left >= 0 && escape_left < max_ms) max_ms = escape_left;
  if (max_ms > PassMs && fossil::CarrierNeedsAsking()) max_ms = PassMs;
  dos::CurrentClock().Wait(max_ms, fds);
  fossil::AfterWait();
  proc::TakeSignalWakes();
}

}  // namespace

void Connect() {
  // What was written before a pause is on the sysop's screen during it.
  dos::SetBeforePause(console::FlushBeforeWait);
  // Never raw onto the caller's line.
  proc::SetErrorLineOutput(ErrorLineToConsole);
}

void RegisterPlatformSettings() {
  dos::RegisterDosSettings();
  fossil::RegisterLineSettings();
  console::RegisterConsoleSettings();
  video::RegisterVideoSettings();
}

void Start() {
  Connect();
  console::OpenConsole();
}

void LocalCall() { console::LineKnown(false); }

void CallerLineOpened(int port) { console::LineKnown(fossil::PortUsesStdio(port)); }

int WriteConsole(std::string_view bytes) {
  proc::PollBreak();
  const auto ticks = console::Ticks();
  const int error = console::Write(bytes);
  if (console::Ticks() != ticks && console::KeyboardDescriptor() >= 0) keyboard::KeyPressed();
  return error;
}

void ToStandardError(std::string_view line, int port) {
  constexpr int StandardError = 2;
  if (fossil::PortUsesStdio(port) || console::ShowsOnConsole(StandardError)) return;
  std::string text = dos::PlainText(line);
  text += '\n';
  dos::WriteFully(StandardError, text.data(), text.size());
}

void WaitForInput(int max_ms) {
  console::FlushBeforeWait();
  GiveUpProcessor(max_ms);
  proc::PollBreak();
}

char ReadKey() {
  while (!keyboard::KeyPressed()) WaitForInput();
  return keyboard::TakeKey();
}

}  // namespace wiring
