// The tool's help text.
#include "tools/userlist/usage.h"

#include <iostream>

#include "tools/userlist/exit_codes.h"
#include "tools/userlist/records.h"

namespace userlist {
namespace {

// Puts together the help text and reports a wrong command line with it. The constant is the fixed
// head. Usage() copies it and appends the room of each text field and the record size, both taken
// from constants, so these numbers follow the layout without an edit here. UsageError() prints the
// result to standard error and returns the exit code; ending the process is left to the caller.
const char UsageHead[] =
    "usage: userlist make SOURCE OUTPUT   build a user.lst from a text source\n"
    "       userlist list FILE            print every record of a user.lst\n"
    "       userlist show FILE N          print record N (the first is 1) in detail\n"
    "       userlist import FORMAT SOURCE OUTPUT\n"
    "                                     build a user.lst from a board's user base;\n"
    "                                     FORMAT synchronet (user.tab, user.dat), envy\n"
    "                                     (users.sqlite3), enigma (user.sqlite3) or\n"
    "                                     wwiv (data/user.lst)\n"
    "       userlist duplicates FORMAT:PATH [--checks LIST] [--json] [--user N]\n"
    "                           [SBBSCTRL=DIR]\n"
    "                                     every group of users the door's checks\n"
    "                                     and the extra checks of LIST (name, phone,\n"
    "                                     address, email, ip, similar, or all) link\n"
    "                                     by equal values, and every near pair (names\n"
    "                                     one letter apart, a phone number the end of\n"
    "                                     another); --user N: user N's links alone;\n"
    "                                     on synchronet the fields the board does not\n"
    "                                     ask (DIR/main.ini; SBBSCTRL of the\n"
    "                                     environment without the argument; else the\n"
    "                                     ctrl/ beside data/) are not compared;\n"
    "                                     exit 0 none, 1 some, 2 an error\n"
    "\n"
    "The source has one user per line, fields separated by \"|\":\n"
    "    number|name|real name|address|phone\n"
    "Blanks around a field are dropped; empty lines and lines starting with \"#\"\n"
    "are comments. In a field, \\| is a bar, \\\\ a backslash and \\xNN the byte NN\n"
    "(code page 437). Records are written in the order of the lines; user n\n"
    "belongs in record n.\n"
    "\n";

}  // namespace

// Builds a new string on each call.
std::string Usage() {
  std::string text = UsageHead;
  text += "Room per field:";
  for (const Field& field : user_record::TextFields) {
    // Comparing addresses finds the first field, which gets a space where the later ones get a
    // comma. It works because `field` is a reference into the array; a copy would have an address
    // of its own and never match.
    text += &field == &user_record::TextFields[0] ? " " : ", ";
    text += std::string(field.Label) + " " + std::to_string(field.MaxLength());
  }
  text += " characters.\n";
  // The adjacent literals join into one before the first +, and std::to_string makes that + a
  // string concatenation rather than pointer arithmetic.
  text +=
      "Exit codes: 0 done, 1 usage, 2 a file could not be read or written, a bad\n"
      "source line, or a list that is not a whole number of " +
      std::to_string(RecordSize) + "-byte records.\n";
  return text;
}

// `what` comes without a prefix or line end, as both are added here.
int UsageError(const char* what) {
  std::cerr << "userlist: " << what << "\n\n" << Usage();
  return ExitUsage;
}

}  // namespace userlist
