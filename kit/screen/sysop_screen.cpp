#include "kit/screen/sysop_screen.h"

#include <string>
#include <string_view>

#include "kit/common/colours.h"
#include "kit/screen/direct_video.h"
#include "kit/screen/regions.h"
#include "kit/session/caller_flags.h"
#include "kit/session/session_state.h"
#include "kit/terminal/output.h"
#include "platform/dos/clock.h"
#include "platform/wiring/wiring.h"

namespace {

using colour::Black;
using colour::Green;
using colour::LightRed;
using colour::White;
using colour::Yellow;

constexpr int LeftLabel = 3, LeftValue = 13, RightLabel = 42, RightValue = 54;
constexpr int ShownMs = 500;

void Put(int column, int row, std::uint8_t foreground, std::string_view text) {
  WriteCells(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), MakeAttribute(foreground, Black), text);
}

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

// The line speed: the characters before the first blank, at most six;
// nothing when there is no blank.
std::string BaudField() {
  const std::string_view baud = Session.BaudText.View();
  const std::size_t blank = baud.find(' ');
  if (blank == std::string_view::npos) return std::string();
  return std::string(baud.substr(0, blank < 6 ? blank : 6));
}

std::string Number(long value) { return std::to_string(value).substr(0, 6); }

}  // namespace

void ShowSysopInfo() {
  // The drop file has named the caller's line: the local console, which
  // holds its output back until it knows whether standard output is the
  // sysop's or the caller's, is told now, so that the sysop sees this screen.
  if (Session.LocalMode) {
    wiring::LocalCall();
  } else {
    wiring::CallerLineOpened(Session.ComPort);
  }
  LocalClearScreen();
  ExplodeBox(1, 2, 79, 14, White, Black, 2);

  Put(5, 2, White, "\xB9");
  Put(6, 2, LightRed, " Quillo 3.2/b1 ");
  Put(21, 2, White, "\xCC");

  const char* left_labels[] = {
      "User:", "Location:", "Baud:", "Security:", "Time:", "A-Flags:", "B-Flags:", "C-Flags:", "D-Flags:"};
  for (int i = 0; i < 9; ++i) Put(LeftLabel, 4 + i, Yellow, left_labels[i]);

  Put(LeftValue, 4, Green, ScreenText(Session.UserName.View()));
  Put(LeftValue, 5, Green, ScreenText(Session.UserLocation.View()));
  Put(LeftValue, 6, Green, BaudField());
  Put(LeftValue, 7, Green, Number(Session.SecurityLevel));
  Put(LeftValue, 8, Green, Number(Session.MinutesLeft));
  for (int set = 1; set <= 4; ++set) Put(LeftValue, 8 + set, Green, CallerFlags(static_cast<std::size_t>(set)));

  const char* right_labels[] = {"BBS Type:",  "Buffers:",    "Sysop Keys:", "User Keys:", "Local Mode:",
                                "Exit Path:", "Start Time:", "Start Date:", "Node:"};
  for (int i = 0; i < 9; ++i) Put(RightLabel, 4 + i, Yellow, right_labels[i]);

  // Each board type that is on is written over the one before.
  if (Session.IsRa004) Put(RightValue, 4, Green, "RemoteAccess V0.04");
  if (Session.IsRa10x) Put(RightValue, 4, Green, "RemoteAccess V1.0x");
  if (Session.IsRa110) Put(RightValue, 4, Green, "RemoteAccess V1.10");
  if (Session.IsQbbs275) Put(RightValue, 4, Green, "QuickBBS V2.75");
  Put(RightValue, 5, Green, OnOff(Session.OutputBuffering));
  Put(RightValue, 6, Green, OnOff(Session.SysopKeysOn));
  Put(RightValue, 7, Green, OnOff(Session.UserKeysOn));
  Put(RightValue, 8, Green, OnOff(Session.LocalMode));
  Put(RightValue, 9, Green, Session.ExitPath);
  Put(RightValue, 10, Green, Session.StartTime);
  Put(RightValue, 11, Green, Session.StartDate);
  Put(RightValue, 12, Green, Session.NodeText);

  dos::Delay(ShownMs);  // the screen is on the sysop's terminal during the pause
  LocalClearScreen();
}
