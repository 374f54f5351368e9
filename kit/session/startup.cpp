#include "kit/session/startup.h"

#include "kit/common/clock_text.h"
#include "kit/common/colours.h"
#include "kit/common/file_checks.h"
#include "kit/common/text.h"
#include "kit/session/directory_prefix.h"
#include "kit/session/exit_info.h"
#include "kit/session/session_state.h"
#include "kit/terminal/fossil_port.h"
#include "kit/terminal/output.h"
#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/settings.h"
#include "platform/dos/system.h"
#include "platform/process/termination.h"
#include "platform/video/video.h"
#include "platform/wiring/wiring.h"

namespace {

std::uint8_t LowByte(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }

}  // namespace

void KitStartup() {
  // Files of records are opened read/write, deny-none (open mode 42h): the
  // record files of the DOS layer always open that way, so there is nothing
  // to set here.

  // Everything the kit writes locally goes through standard output; the
  // platform's services are connected first.
  wiring::Start();

  DetectVideo();
  Session.DesqviewPresent = DetectDesqview();
  ReadEnvSwitches();
  SetDefaults();

  if (dos::GetVersion().major > 2) {
    DetectShare();
    SetShareRetry();
  }

  // An ON/OFF switch set to anything else is off (the start-up named it).
  Session.DebugLogOn = UpperText(dos::SettingValue("QU_DEBUG")) == "ON";
  if (Session.DebugLogOn)
    LocalLineColourBoth(colour::Black, colour::White, colour::Steady, "Debugging Log enabled - QU_DEBUG.LOG");

  NewLine();
  LocalLineColourBoth(colour::Black, colour::White, colour::Steady, "\xFE Compiled Using Quillo Version 3.2/b1");
  LocalLineColourBoth(colour::Black, colour::White, colour::Blinking, "\xFE Compiled on Feb 6, 1992");
}

void DetectVideo() {
  video::VideoRegisters regs;
  regs.ax = 0x0F00;
  video::Interrupt10(regs);
  if (LowByte(regs.ax) == 7) {
    Session.VideoSegment = 0xB000;
    Session.SnowCheck = false;
  } else {
    Session.VideoSegment = 0xB800;
    Session.SnowCheck = !EgaVgaPresent();
  }
  Session.VideoOffset = 0;
}

bool EgaVgaPresent() {
  // VGA: the display combination save/restore state call.
  video::VideoRegisters vga;
  vga.ax = 0x1C00;
  vga.cx = 0x0007;
  video::Interrupt10(vga);
  if (LowByte(vga.ax) == 0x1C) return true;

  // VGA or MCGA: video addressing enable/disable.
  video::VideoRegisters mcga;
  mcga.ax = 0x1200;
  mcga.bx = 0x0032;
  video::Interrupt10(mcga);
  if (LowByte(mcga.ax) == 0x12) return true;

  // EGA: the EGA information call fills CX.
  video::VideoRegisters ega;
  ega.ax = 0x1200;
  ega.bx = 0x0010;
  ega.cx = 0xFFFF;
  video::Interrupt10(ega);
  return ega.cx != 0xFFFF;
}

bool DetectDesqview() {
  // CX:DX spell "DESQ".
  std::uint16_t ax = dos::MultitaskerCheck(0x4445, 0x5351);
  return LowByte(ax) != 0xFF;
}

void ReadEnvSwitches() {
  Session.OutputBuffering = false;
  Text12 buffering = dos::SettingValue("OUTBUFF");
  if (UpperText(buffering) == "ON") Session.OutputBuffering = true;
  // The drop file has not been read yet, so this is port 0 (COM1).
  if (!Session.OutputBuffering) SetFlowControl();

  Session.SemaphorePath = dos::SettingValue("RASEM");
  Session.SemaphorePath = DirPrefix(Session.SemaphorePath, "RASEM");
  if (Session.SemaphorePath == "\\") Session.SemaphorePath.Clear();
}

void SetDefaults() {
  // The in-use file name is empty among the defaults: no semaphore may be
  // deleted by an end before the application names one.
  SetSessionDefaults();
  proc::SetExitProcedure(KitShutdown);
}

void DetectShare() { Session.ShareInstalled = dos::ShareInstallCheck() == 0xFF; }

void SetShareRetry() {
  // A sharing conflict is retried 8 times, 10 delay loops apart.
  if (Session.ShareInstalled) dos::SetSharingRetry(10, 8);
}

void KitShutdown() {
  if (Session.IsRa004 && Session.UseExitInfo) RestoreRa004ExitInfo();
  if (Session.IsQbbs275 && Session.UseExitInfo) RestoreQbbsExitInfo();
  WriteLocal("\x1B[0m");
  FlushLocal();
  if (Session.ExitHook != nullptr) Session.ExitHook();
}

void DebugLog(std::string_view message) {
  if (!Session.DebugLogOn) return;
  dos::TextFile log("QU_Debug.Log");
  int open_error = log.TryAppend();
  if (open_error != 0) open_error = log.TryRewrite();
  if (open_error != 0 && dos::NamesNoPlainFile("QU_Debug.Log")) {
    // A link, a FIFO or a directory in the log's place is never written,
    // and no reason to stop the door: the log is off, and the door log
    // says why.
    Session.DebugLogOn = false;
    dos::ReportFileProblem("QU_Debug.Log", "no regular file; the debug log is not written");
    return;
  }
  Text255 line = Cat({DateText(), "  ", TimeText(), "   ", message});
  // A log that could be neither appended to nor created fails here, with
  // the error of the creation.
  proc::IoCheck(open_error);
  log.WriteLine(line);
  log.Close();
}

Text45 BbsDirectory() {
  Text45 directory = dos::SettingValue("RA");
  const char* variable = "RA";
  if (directory.empty()) {
    directory = dos::SettingValue("QUICK");
    variable = "QUICK";
  }
  if (directory.empty()) {
    if (Session.IsQbbs275 || Session.IsRa10x) {
      LocalTextColourBoth(colour::Black, colour::White, colour::Steady, "\xFE WARNING!  Environment Variable ");
      if (Session.IsQbbs275) LocalTextColourBoth(colour::Black, colour::Yellow, colour::Steady, "QUICK ");
      if (Session.IsRa10x) LocalTextColourBoth(colour::Black, colour::Yellow, colour::Steady, "RA ");
      LocalLineColourBoth(colour::Black, colour::White, colour::Steady, "is not set.");
      LocalLineColourBoth(colour::Black, colour::LightMagenta, colour::Blinking,
                          "\xFE Multi-Node FUNCTIONs have been disabled!");
      dos::Delay(2000);
      Session.IsRa10x = false;
      Session.IsQbbs275 = false;
      Session.MultiNodeOn = false;
    }
    directory = ".\\";
    variable = nullptr;  // the working directory, which no setting named
  }
  return DirPrefix(directory, variable);
}
