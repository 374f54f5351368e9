// The exit codes the door ends with, which the board reads when the door
// hands the caller back. After a run-time error the exit code is the error
// number instead (see platform/process/termination.h).
#pragma once

#include <string_view>

#include "platform/process/termination.h"

namespace exit_code {

enum Code : int {
  Normal = 0,  // also the door in use on another node, and a caller not in the user list
  CarrierLost = proc::HangupExitCode,
  TimeLimit = 2,
  Inactivity = 3,
  DorinfoMissing = 4,
  DropFileMissing = 5,       // DOOR.SYS or EXITINFO.BBS
  DirectoryError = 6,        // a directory cannot be read or entered
  TransmitError = 7,         // on the caller's line
  ConfigurationMissing = 8,  // the door's configuration file, or a RAXIT semaphore for this node
  // The exit report has a text for 9, but nothing ends the door with it.
  FileNotFound = 9,
  Break = proc::BreakExitCode,  // from the local keyboard
};

struct Meaning {
  Code Value;
  std::string_view Words;
};

// What each code a board may see tells the sysop, in the words of the
// launcher's log and the README's list.
inline constexpr Meaning Meanings[] = {
    {Normal, "normal end"},
    {CarrierLost, "carrier lost"},
    {TimeLimit, "time limit"},
    {Inactivity, "inactivity"},
    {DorinfoMissing, "DORINFO1.DEF missing"},
    {DropFileMissing, "DOOR.SYS or EXITINFO.BBS missing"},
    {DirectoryError, "directory error"},
    {TransmitError, "transmit error"},
    {ConfigurationMissing, "mirabex.cfg missing"},
    {Break, "break"},
};

constexpr bool EachCodeOnce() {
  for (const Meaning& a : Meanings) {
    int count = 0;
    for (const Meaning& b : Meanings) count += a.Value == b.Value;
    if (count != 1) return false;
  }
  return true;
}
static_assert(EachCodeOnce(), "every code has one meaning");

// The words for a code of the table; empty for any other code.
constexpr std::string_view MeaningOf(int code) {
  for (const Meaning& meaning : Meanings) {
    if (meaning.Value == code) return meaning.Words;
  }
  return {};
}

}  // namespace exit_code
