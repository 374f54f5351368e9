#include "platform/wiring/wiring.h"

#include <string>

#include "platform/console/console.h"
#include "platform/dos/clock.h"
#include "platform/dos/full_write.h"
#include "platform/fossil/driver.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/termination.h"

namespace wiring {
namespace {

void ErrorLineToConsole(std::string_view line) { WriteConsole(line); }

}  // namespace

void Connect() {
  // What was written before a pause is on the sysop's screen during it.
  dos::SetBeforePause(console::FlushBeforeWait);
  // Never raw onto the caller's line.
  proc::SetErrorLineOutput(ErrorLineToConsole);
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
  std::string text(line);
  text += '\n';
  dos::WriteFully(StandardError, text.data(), text.size());
}

void WaitForInput(int max_ms) {
  console::FlushBeforeWait();
  idle::WaitForInput(max_ms);
  proc::PollBreak();
}

char ReadKey() {
  while (!keyboard::KeyPressed()) WaitForInput();
  return keyboard::TakeKey();
}

}  // namespace wiring
