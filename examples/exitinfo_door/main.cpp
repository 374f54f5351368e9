// A small door on the kit that works with the caller's EXITINFO.BBS: it
// reads the drop files (DORINFO and EXITINFO.BBS in whichever of the three
// layouts the board writes), shows the display file CALLER (.ASC, or .ANS
// for an ANSI caller) whose codes show the caller's EXITINFO fields, keeps
// the sysop's status line, and ends. The kit gives the board its
// EXITINFO.BBS back in the board's own layout.
//
//   exitinfo_door [node [drop-file directory]]
#include <string_view>

#include "kit/common/colours.h"
#include "kit/common/exit_codes.h"
#include "kit/screen/display_file.h"
#include "kit/session/drop_files.h"
#include "kit/session/session_state.h"
#include "kit/session/startup.h"
#include "kit/terminal/fossil_port.h"
#include "kit/terminal/output.h"
#include "kit/terminal/status_line.h"
#include "platform/process/termination.h"

namespace {

constexpr std::string_view DisplayFileName = "CALLER";

int argument_count = 0;
char** arguments = nullptr;

void SayGoodbye() { LocalLineColourBoth(colour::Black, colour::White, colour::Steady, "\xFE EXITINFO door ended"); }

void Body() {
  KitStartup();
  Session.ExitHook = SayGoodbye;
  Session.UseExitInfo = true;
  Session.StatusLineOn = true;
  Session.DoorTitle = "EXITINFO Door";

  std::string_view node = "1";
  if (argument_count > 1) {
    node = arguments[1];
  } else {
    Session.ForceDorinfo1 = true;
  }
  const std::string_view drop_directory = argument_count > 2 ? arguments[2] : "";
  GetDorinfo(node, drop_directory);
  // The page with the caller's flags, which come from EXITINFO.BBS.
  SetStatusPage(3);

  InitFossil();
  ShowFile(15, 0, 0, DisplayFileName, "");
  DeinitFossil();
  proc::EndProcess(exit_code::Normal);
}

}  // namespace

int main(int argc, char** argv) {
  argument_count = argc;
  arguments = argv;
  return proc::RunProgram(Body);
}
