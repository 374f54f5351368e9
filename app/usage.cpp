#include "app/usage.h"

#include <string_view>

#include "kit/common/exit_codes.h"
#include "platform/dos/full_write.h"

namespace {

constexpr std::string_view Head =
    "Usage: mirabex [NODE] [NAME=VALUE ...]\n"
    "\n"
    "Mirabex checks a new user against the board's user list and reports\n"
    "duplicates to the caller and to the sysop's message file. The board starts\n"
    "it with the caller on line, in the door's directory, which holds mirabex.cfg,\n"
    "the in-use semaphore MIRABEX.ON, the door log MIRABEX.LOG and PROG_ERR.LOG.\n"
    "\n"
    "  NODE        the node number, always the first argument\n"
    "  NAME=VALUE  a setting, as in the environment; an argument wins over the\n"
    "              environment (for boards that fill in values in arguments only)\n"
    "\n"
    "Settings:\n"
    "  QU_DROPDIR=DIR      the directory of the drop files (default: the door's)\n"
    "  QU_DROPFILE=PATH    the drop file itself: DOOR32.SYS or DOOR.SYS by that\n"
    "                      name, DORINFO under any other (DORINFO2.DEF, ...)\n"
    "  QU_COM1 .. QU_COM4  the caller's line: stdio (default), fd:N, a device,\n"
    "                      tcp:HOST:PORT or none; then ,telnet or ,raw\n"
    "  QU_CALLER_CHARSET   the caller's terminal: cp437 (default) or utf8\n"
    "  QU_CONSOLE          the sysop's screen: stdio, tty, a device, none\n"
    "  QU_SCREEN=FILE      the final screen is written to FILE at the end\n"
    "  QU_VIDEO            the display adapter: VGA (default), EGA, CGA, MONO\n"
    "  QU_DRIVE_C=DIR ...  the directory a DOS drive letter stands for\n"
    "  QU_DEBUG=ON         the debug log QU_Debug.Log\n"
    "  QU_LOG=PATH|none    the door log (default MIRABEX.LOG)\n"
    "  QU_MINUTES=N        the caller's minutes left, over the drop file's\n"
    "  MIRABEX_USERS=F:P   the board's own user base (userlst, synchronet, envy,\n"
    "                      enigma, wwiv)\n"
    "  MIRABEX_USER_NUMBER=N  the new user's number on the board's own base\n"
    "  SBBSCTRL=DIR        Synchronet's ctrl directory (main.ini: the questions)\n"
    "  SBBSDATA=DIR        Synchronet's data directory (user/user.tab)\n"
    "  MIRABEX_BUSY=check  a new user who finds the door in use on another node\n"
    "                      is checked for the sysop before he is sent back\n"
    "                      (default skip: he is not checked)\n"
    "  MIRABEX_NOTIFY=T;.. the report also to synchronet:DATA_DIR[:USER],\n"
    "                      envy:DATA_DIR[:LOGIN] or command:PATH\n"
    "  MIRABEX_NOTIFY_ALL=ON\n"
    "                      the report for a run without findings too\n"
    "  MIRABEX_CHECKS=LIST extra checks for the sysop only: name, phone, address,\n"
    "                      email, ip, similar (comma-separated), or all\n"
    "  MIRABEX_CALLER_SEES what the caller is told of a duplicate: names\n"
    "                      (default), numbers or nothing\n"
    "  QU_DESQVIEW=ON, OUTBUFF=ON, RASEM=DIR, RA=DIR, QUICK=DIR\n"
    "A setting the door cannot use is named in the door log.\n"
    "\n"
    "Exit codes:\n";

constexpr std::string_view Tail =
    "  N    after a run-time error: the error number, reported in PROG_ERR.LOG\n"
    "\n"
    "More: README.md and docs/boards/ (a guide per board) of the door's source.\n";

}  // namespace

bool AsksForUsage(int argc, char** argv) {
  if (argc < 2 || argv[1] == nullptr) return false;
  const std::string_view first = argv[1];
  return first == "--help" || first == "-h";
}

std::string UsageText() {
  std::string text(Head);
  for (const exit_code::Meaning& meaning : exit_code::Meanings) {
    std::string number = std::to_string(meaning.Value);
    number.resize(5, ' ');
    text += "  " + number + std::string(meaning.Words) + "\n";
  }
  text += Tail;
  return text;
}

void ShowUsage() {
  const std::string text = UsageText();
  dos::WriteFully(1, text.data(), text.size());
}
