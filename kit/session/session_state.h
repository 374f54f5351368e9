// The one record of everything the kit knows about the call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "kit/common/fixed_text.h"
#include "platform/dos/unicode_text.h"

constexpr std::size_t ExitInfoSize = 1493;

// The default exit hook, which does nothing.
void DefaultExitHook();

// What the start-up finds out before and after it gives the session its
// defaults (the video adapter, DESQview, OUTBUFF, RASEM, SHARE): kept when
// the defaults are given.
struct StartupFacts {
  Text45 SemaphorePath;
  bool DesqviewPresent = false;
  bool OutputBuffering = false;
  std::uint16_t VideoSegment = 0;
  std::uint16_t VideoOffset = 0;
  bool SnowCheck = false;
  bool ShareInstalled = false;
};

// The call's own members, each with its default: the one place of the
// session's defaults. Every run's start-up gives them to the session afresh.
struct CallState {
  // The character set of the board's own texts: the names on its drop file
  // and in its user base, and the files the door keeps for it (UTF-8 on Envy
  // and ENiGMA½). The door's own texts and display files are code page 437.
  dos::TextCharset BoardCharset = dos::TextCharset::Cp437;
  // Whether every letter of the board's UTF-8 names has a case, as in a
  // board's own base: the drop file's names are then cased so ("Zoë
  // Ångström" for "ZOË ÅNGSTRÖM"). Otherwise only "a" to "z" have one, as in
  // a user.lst, whatever its charset: its names are compared so.
  bool BoardCasesEveryLetter = false;
  // Caller, sysop and board.
  Text35 UserName;
  Text35 UserFirstName;
  Text35 UserLastName;
  // The name the caller logs on with, as the drop file gives it beside his
  // real name (DOOR.SYS line 36, DOOR32.SYS line 7), as it stands; empty
  // when the drop file carries none.
  Text255 UserLogin;
  Text255 UserLocation;
  std::uint16_t SecurityLevel = 0;
  // The caller's user number on the board, as DOOR.SYS (line 26) or
  // DOOR32.SYS (line 5) gives it; 0 when the drop file names none.
  std::int32_t UserNumber = 0;
  std::int16_t MinutesLeft = 5;
  bool AnsiMode = false;
  std::uint8_t ScreenLength = 24;
  std::array<Text8, 4> FlagText;
  Text35 SysopName;
  Text35 SysopFirstName;
  Text35 SysopLastName;
  Text255 BbsName;
  Text35 BaudText;
  std::array<std::uint8_t, ExitInfoSize> ExitInfoRecord{};

  // Line and terminal.
  bool LocalMode = true;
  std::uint8_t ComPort = 0;
  Text2 NodeText = "1";
  Text2 NodeTwoDigit = "01";

  // Board type.
  bool IsRa10x = false;
  bool IsRa110 = false;
  bool IsRa004 = false;
  bool IsQbbs275 = false;

  // Paths and file names.
  Text255 ExitPath;
  Text255 ExitInfoPath;
  Text45 InUseFileName;
  // This process created the in-use file and has not deleted it yet: only
  // then does ReleaseInUse delete it. A file found in place belongs to
  // another node and is never deleted by this one.
  bool InUseHeld = false;
  // CheckInUse found an in-use file its holder had left behind (a door
  // killed or a machine that lost power) and removed it.
  bool StaleInUseRemoved = false;
  // The in-use name found leads to no regular file (a link, a FIFO, a
  // device): it is never opened, shown or removed.
  bool InUseIsNoFile = false;
  // What the in-use file found in place held, read from the open that
  // decided it stays (nothing when it could not be read): it is what the
  // caller is shown and whose holder is named, even once it is gone.
  std::optional<std::string> InUseText;
  Text45 OnlineMessageName;

  // Switches.
  bool UseDoorSys = false;
  bool ForceDorinfo1 = true;
  bool UseExitInfo = true;
  bool ShowSysopScreen = true;
  bool MultiNodeOn = false;
  bool RaxitCheckOn = false;
  bool OnlineMessageCheckOn = false;
  bool DebugLogOn = false;
  Text20 DoorTitle;
  bool StatusLineOn = false;
  std::uint8_t StatusLinePage = 1;
  bool OnlineMessageWaiting = false;

  // Start stamps.
  Text20 StartDate;
  Text10 StartTime;

  // DefaultsSet is TRUE once the start-up has given the session its
  // defaults and start stamps (SetSessionDefaults): from then on the session
  // watch has a session to watch.
  bool DefaultsSet = false;
  void (*ExitHook)() = DefaultExitHook;

  // Status line.
  std::array<Text78, 10> StatusTopText;
  std::array<Text78, 10> StatusBottomText;

  // Output and colour.
  std::uint8_t CurrentBackground = 0;
  std::uint8_t CurrentForeground = 15;
  std::uint8_t CurrentBlink = 0;
  bool SnoopOn = true;

  // FOSSIL port.
  bool FossilPresent = false;
  std::uint16_t FossilInitFunction = 0;

  // Input and session watch.
  std::uint8_t InactivityLimit = 5;
  std::uint8_t InactivityCountdown = 5;
  bool WaitingForKey = false;
  std::uint16_t LastMinuteStamp = 0;
  std::uint16_t LastFiveSecondSlot = 0;
  bool SysopKeysOn = false;
  bool UserKeysOn = false;

  // Screen regions.
  std::uint16_t LastWindowError = 0;
  bool WindowErrorsFatal = false;
  std::int32_t ExplodeDelay = 100;
};

struct SessionState : StartupFacts, CallState {};

// The single instance. At process start every member has its default, no
// start stamps are taken and DefaultsSet is FALSE; the kit's start-up gives
// the session its defaults (SetDefaults).
extern SessionState Session;

// The call's members back to their defaults, with the start stamps taken
// now and DefaultsSet TRUE; the start-up's facts stay as they are.
// Installing the shutdown as exit procedure belongs to the start-up, which
// calls this.
void SetSessionDefaults();
