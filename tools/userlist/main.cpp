// userlist: builds and inspects a board's user list "user.lst".
//
// The user list is a file of 585-byte records, one per user, nothing before
// the first and nothing after the last; the fields of a record are those of
// app/user_base/user_record.h (the bytes after the user number are written
// as zeros).
//
// Commands:
//
//   userlist make SOURCE OUTPUT   builds OUTPUT from the text file SOURCE
//   userlist list FILE            one line per record
//   userlist show FILE N          record N (the first record is 1) in detail
//   userlist import FORMAT SOURCE OUTPUT
//                                 builds OUTPUT from a board's own user base:
//                                 FORMAT synchronet (user.tab or user.dat),
//                                 envy or enigma (their SQLite databases) or
//                                 wwiv (its data/user.lst)
//   userlist duplicates FORMAT:PATH [--checks LIST] [--json] [--user N]
//                       [SBBSCTRL=DIR]
//                                 every group of users of a base that the
//                                 door's checks and the extra checks of LIST
//                                 link by equal values, and every pair a near
//                                 check links (app/checks/duplicate_groups.h);
//                                 with --user N user N's links alone (exit 2
//                                 when no user has number N). A userlst:
//                                 file in WWIV's layout is read as WWIV's,
//                                 as the door reads it (standard error says
//                                 so). On a Synchronet base the fields the board does
//                                 not ask (main.ini of SBBSCTRL, given, from
//                                 the environment, or else the ctrl/ beside
//                                 the data/ that holds user/user.tab) are not
//                                 compared
//
// The source is a text file with one user per line, the fields separated by
// "|" in this order:
//
//   number|name|real name|address|phone
//
// Blanks around a field are dropped. Empty lines and lines whose first
// non-blank character is "#" are comments. Inside a field "\|" is a bar,
// "\\" a backslash and "\xNN" the byte with the hexadecimal value NN (code
// page 437, e.g. "Zo\x89" for an accented name, "\x20" for a blank that is
// to be kept at either end). Records are written in the order of the lines;
// the door expects the user with number n as the n-th record, and the tool
// says so on standard error when a line breaks that rule.
//
// `list` and `show` print the texts escaped the same way, so that no byte
// outside printable ASCII reaches the terminal and a line of `list` can be
// pasted back into a source. A FILE in WWIV's layout (its data/user.lst) is
// read as WWIV's, as the door reads it, and standard error says so: user n
// is record n, and `show` gives its fields without the tool's offsets.
//
// `make` and the import write the new list under a temporary name and
// rename it over OUTPUT (one that is there and is a link or no regular file
// is written as it is), so a door reading the list at that moment reads the
// old list or the new one; a run stopped by a signal leaves the old list
// and no temporary file. Neither writes over the file it reads, nor over
// WWIV's base, whose name is user.lst too. Envy and ENiGMA keep no phone numbers and no addresses: the
// tool warns that the imported users' empty phone and address fields match
// each other in a user.lst, and points to the live setting instead.
//
// Exit codes: 0 done; 1 wrong command line; 2 a file could not be read or
// written, the source has a bad line, or the list is not a whole number of
// records. `duplicates` exits as grep does: 0 no group and no pair, 1 some
// found, 2 an error (its command line included). Any command exits 2 when
// its standard output cannot be written (a pipe closed early, a full disk),
// when a base cannot be read to its end or is too large for the memory, and
// when Ctrl-C (SIGINT), SIGTERM or SIGHUP stops it, each with one line on
// standard error that says so.
//
// The tool's files, here in tools/userlist/: this entry, the stop by a
// signal (stop_signals), the standard output (standard_output), the help
// (usage), the records of a user.lst (records), and one file per command:
// make, list_show (with wwiv_list for WWIV's own user.lst), import and
// duplicates (with its command line and Synchronet's questions).

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/user_base/user_list_text.h"
#include "platform/process/termination.h"
#include "tools/userlist/duplicates.h"
#include "tools/userlist/exit_codes.h"
#include "tools/userlist/import.h"
#include "tools/userlist/list_show.h"
#include "tools/userlist/make.h"
#include "tools/userlist/progress.h"
#include "tools/userlist/read_ended.h"
#include "tools/userlist/standard_output.h"
#include "tools/userlist/stop_signals.h"
#include "tools/userlist/usage.h"

namespace {

using namespace userlist;
using user_list_text::Escape;

std::vector<std::string> arguments;

int RunCommand(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError("no command");
  const std::string& command = args[0];
  if (command == "make" && args.size() == 3) return MakeList(args[1], args[2]);
  if (command == "list" && args.size() == 2) return ListRecords(args[1]);
  if (command == "show" && args.size() == 3) return ShowRecord(args[1], args[2]);
  if (command == "import" && args.size() == 4) return ImportList(args[1], args[2], args[3]);
  if (command == "duplicates") return FindDuplicates(args);
  if (command == "-h" || command == "--help" || command == "help") {
    out << Usage();
    return ExitOk;
  }
  if (command == "make" || command == "list" || command == "show" || command == "import")
    return UsageError("wrong number of arguments");
  return UsageError(("unknown command \"" + Escape(command) + "\"").c_str());
}

// The command's exit code; a base too large for the memory the tool may
// have is exit 2 with a word, never an abort (the room taken is given back
// as the command unwinds, and the list an import was writing removed).
int RunWithinMemory() {
  try {
    return RunCommand(arguments);
  } catch (const std::bad_alloc&) {
    if (progress_shown) std::cerr << "\r\x1B[K";
    progress_shown = false;
    std::cerr << "userlist: out of memory\n";
    return ExitIo;
  }
}

void Body() {
  StopOnSignals();
  proc::SetExitProcedure(ReadEnded);
  proc::EndProcess(Written(RunWithinMemory()));
}

}  // namespace

int main(int argc, char** argv) {
  arguments.assign(argv + 1, argv + argc);
  return proc::RunProgram(Body);
}
