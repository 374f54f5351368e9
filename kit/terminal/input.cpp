#include "kit/terminal/input.h"

#include "kit/common/colours.h"
#include "kit/common/exit_codes.h"
#include "kit/common/fixed_text.h"
#include "kit/session/node_use.h"
#include "kit/session/session_state.h"
#include "kit/terminal/fossil_port.h"
#include "kit/terminal/output.h"
#include "kit/terminal/status_line.h"
#include "platform/dos/clock.h"
#include "platform/dos/control_bytes.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/termination.h"
#include "platform/wiring/wiring.h"

namespace {

bool LineDataWaiting() { return !Session.LocalMode && DataReady(); }

// The milliseconds until the watch has something to do: the next minute
// step (the time left, the inactivity countdown), or the next five-second
// step when that has work (the status line, the online-message check, the
// RAXIT semaphore). A wait lasts that long unless a key, line data or a
// signal comes first, so the door does not wake while nothing happens.
int MsUntilWatchIsDue() {
  const dos::DateTime now = dos::GetDateTime();
  const int into_minute = now.second * 1000 + now.hundredths * 10;
  const bool five_second_work =
      Session.StatusLineOn || Session.OnlineMessageCheckOn || (Session.IsRa10x && Session.RaxitCheckOn);
  const int step = five_second_work ? 5000 : 60000;
  return step - into_minute % step;
}

void WaitUntilInputOrDue() { wiring::WaitForInput(MsUntilWatchIsDue()); }

// A local key; an extended key gives its scan code.
char ReadLocalKey() {
  char key = wiring::ReadKey();
  if (key == 0) key = wiring::ReadKey();
  return key;
}

}  // namespace

void WatchSession() {
  const dos::DateTime now = dos::GetDateTime();

  // Five-second slot within the hour: 12:34:56 gives (34 * 60 + 56) / 5 = 419. Only a change
  // matters, so the wrap at the full hour does no harm.
  const auto slot = static_cast<std::uint16_t>((now.minute * 60 + now.second) / 5);
  if (slot != Session.LastFiveSecondSlot) {
    Session.LastFiveSecondSlot = slot;
    if (Session.OnlineMessageCheckOn) CheckOnlineMessage();
    CheckRaxit();
    if (Session.StatusLineOn) DrawStatusLine();
  }

  const auto stamp = static_cast<std::uint16_t>(now.hour * 60 + now.minute);
  if (stamp != Session.LastMinuteStamp) {
    Session.LastMinuteStamp = stamp;
    CountMinute();
  }

  if (!Session.LocalMode && !CarrierPresent()) proc::EndProcess(exit_code::CarrierLost);
}

void CountMinute() {
  --Session.MinutesLeft;
  if (Session.StatusLineOn) DrawStatusLine();
  if (Session.MinutesLeft < 1) proc::EndProcess(exit_code::TimeLimit);

  // With a limit of 5, the fourth idle minute brings the count to 1 and sounds one bell, and the
  // fifth ends the call. Any key wait that starts afresh refills the count.
  if (!Session.WaitingForKey) return;
  --Session.InactivityCountdown;
  if (Session.InactivityCountdown == 1) SendChar(control::Bell);
  if (Session.InactivityCountdown == 0) {
    SendChar(control::Bell);
    SendChar(control::Bell);
    SendChar(control::Bell);
    dos::Delay(1000);
    proc::EndProcess(exit_code::Inactivity);
  }
}

char ReadAnyKey() {
  if (LineDataWaiting()) {
    WatchSession();
    return ReceiveChar();
  }
  if (keyboard::KeyPressed()) {
    WatchSession();
    return ReadLocalKey();
  }

  Session.InactivityCountdown = Session.InactivityLimit;
  char result = 0;
  for (;;) {
    Session.WaitingForKey = true;
    WatchSession();
    bool local_key = false;
    if (keyboard::KeyPressed()) {
      result = ReadLocalKey();
      local_key = true;
    }
    if (local_key || LineDataWaiting()) break;
    WaitUntilInputOrDue();
  }
  // The caller's character wins over a local key read in the same pass.
  if (LineDataWaiting()) result = ReceiveChar();

  Session.WaitingForKey = false;
  WatchSession();
  return result;
}

char GetKey() {
  for (;;) {
    WatchSession();
    Session.InactivityCountdown = Session.InactivityLimit;

    for (;;) {
      Session.WaitingForKey = true;
      WatchSession();
      Session.WaitingForKey = false;
      if (LineDataWaiting() || keyboard::KeyPressed()) break;
      WaitUntilInputOrDue();
    }

    if (!keyboard::KeyPressed()) return ReadAnyKey();

    const char key = wiring::ReadKey();
    if (key != 0) return key;
    HandleSysopKey(static_cast<std::uint8_t>(wiring::ReadKey()));
  }
}

void PromptKey(std::string_view text, std::uint8_t foreground) {
  const Text255 prompt = text;
  PutText(colour::Black, foreground, colour::Steady, prompt);
  GetKey();
  // Counts the Text255 copy that was printed, not the argument, so the erasing matches the output.
  for (std::size_t i = 0; i < prompt.size(); ++i) EraseBack(' ');
}
