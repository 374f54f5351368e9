#include "kit/session/session_state.h"

#include "kit/common/clock_text.h"

SessionState Session;

void DefaultExitHook() {}

void SetSessionDefaults() {
  SessionState& s = Session;
  const Text45 semaphore_path = s.SemaphorePath;
  const bool desqview = s.DesqviewPresent;
  const bool buffering = s.OutputBuffering;
  const std::uint16_t segment = s.VideoSegment;
  const std::uint16_t offset = s.VideoOffset;
  const bool snow = s.SnowCheck;
  const bool share = s.ShareInstalled;

  s = SessionState{};
  s.SemaphorePath = semaphore_path;
  s.DesqviewPresent = desqview;
  s.OutputBuffering = buffering;
  // Set by the start-up's own steps around the defaults.
  s.VideoSegment = segment;
  s.VideoOffset = offset;
  s.SnowCheck = snow;
  s.ShareInstalled = share;

  s.MinutesLeft = 5;
  s.ScreenLength = 24;
  s.LocalMode = true;
  s.NodeText = "1";
  s.NodeTwoDigit = "01";
  s.ForceDorinfo1 = true;
  s.UseExitInfo = true;
  s.ShowSysopScreen = true;
  s.StatusLinePage = 1;
  s.StartDate = DateText();
  s.StartTime = TimeText();
  s.ExitHook = DefaultExitHook;
  s.CurrentBackground = 0;
  s.CurrentForeground = 15;
  s.CurrentBlink = 0;
  s.SnoopOn = true;
  s.InactivityLimit = 5;
  s.InactivityCountdown = 5;
  s.ExplodeDelay = 100;
  s.InUseFileName.Clear();
  s.DefaultsSet = true;
}
