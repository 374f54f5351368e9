// The one way the process ends.
//
// Any code may end the process with an exit code (`EndProcess`) or with a
// run-time error that carries an error number and the place in the program
// where it happened (`RunError`). Both record the end and unwind to
// `RunProgram`, which runs the installed exit procedure exactly once and then
// returns the recorded code to `main`. An end asked for while the exit
// procedure runs records its code and address and ends it; the procedure is
// not run again. Files the door is writing are completed by their
// destructors while the stack unwinds, so no group of lines is lost or torn.
//
// The error address is the return address of the call that raised the error,
// taken relative to the start of the program image and split into a segment
// (the high 16 bits) and an offset (the low 16 bits): `addr2line -e mirabex
// 0xSSSSOOOO` names the source line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace proc {

struct ErrorAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// Thrown to unwind to RunProgram; code outside this module never catches it
// except tests, which inspect the recorded end.
struct ProcessEnd {
  int code;
};

using ExitProcedure = void (*)();

// The exit code of an end by a break from the local keyboard.
constexpr int BreakExitCode = 255;
// The exit code of an end by SIGHUP: the caller's carrier is lost.
constexpr int HangupExitCode = 1;

// Ends the process with an exit code and no error address.
[[noreturn]] void EndProcess(int code);
// Ends the process with a run-time error: the code is the error number and
// the error address is the caller's place in the program.
[[noreturn]] __attribute__((noinline)) void RunError(int number);
[[noreturn]] void RunErrorAt(int number, ErrorAddress address);
// The error address of a place in the program (a return address).
ErrorAddress AddressInProgram(const void* place);
// The automatic I/O check: a non-zero DOS or I/O error number becomes a
// run-time error at the caller's place.
__attribute__((noinline)) void IoCheck(int error);

// The recorded end.
int ExitCode();
std::optional<ErrorAddress> ErrorAddr();
void ClearErrorAddress();

// The exit procedure: installed once by the kit's start-up; taken and
// uninstalled when the process ends, then called once.
void SetExitProcedure(ExitProcedure procedure);
ExitProcedure GetExitProcedure();

// Something the platform must finish as the very last step of every end
// (draining the caller's line, putting the terminal back, the screen dump).
// Called in the reverse order of registration, after the exit procedure.
void AtProcessEnd(void (*finisher)());

// Where the line "Runtime error N at SSSS:OOOO." goes when the process ends
// with a run-time error the exit procedure did not clear: the platform's
// wiring sends it to the local console (never raw onto the caller's line);
// nowhere until set.
void SetErrorLineOutput(void (*output)(std::string_view line));

// Runs the program body under the termination protocol and gives the exit
// code for main to return. Installs the signal handlers: SIGINT and SIGTERM
// are a break (exit code 255, noticed at the next poll of the platform),
// SIGHUP is the loss of the caller's carrier; SIGPIPE and SIGXFSZ are
// ignored, so the write meets EPIPE or EFBIG instead.
int RunProgram(void (*body)());

// Break handling. A break is raised by SIGINT, SIGTERM or Ctrl-C on the
// local keyboard and taken at the next PollBreak, which ends the process
// with exit code 255.
// Once the process is ending (the exit procedure has been taken) a break is
// taken without an end of its own: the end in progress keeps its exit code
// and its exit procedure runs to the end.
void RequestBreak();
void PollBreak();
bool BreakPending();
// SIGHUP seen: the caller hung up.
bool HangupSeen();
// A SIGINT, SIGTERM or SIGHUP has arrived (and the process is to end): a
// wait whose end the door cannot see (a lock another process keeps, an open
// the system holds up) is given up, or bounded, from then on.
bool EndSignalled();
// For a loop that reads from outside and might not end by itself (a line
// that has no end, a read the system holds up, a scan of a user base, a
// page of a database): once a signal has asked the process to end, ends it
// as the signal asks (a break: BreakExitCode; a hang-up alone:
// HangupExitCode), through the exit procedure. While the process is ending
// already, and on any thread but the program's own (a delivery beside the
// run), it returns, and the loop gives up by itself (EndSignalled tells).
void EndIfSignalled();
// Whether an end that a signal asks for waits on the program's thread: an
// end is on its way there already (a destructor runs as it passes), or an
// EndHeldBack lives. A read gives up at the signal only when the end can
// be taken; while it waits, the read goes on.
bool EndWaits();
// For work that must be completed where no end can pass (a destructor that
// writes out what a file gathered): while one lives on the program's
// thread, EndIfSignalled leaves the end to the next loop that asks.
class EndHeldBack {
 public:
  EndHeldBack();
  ~EndHeldBack();
  EndHeldBack(const EndHeldBack&) = delete;
  EndHeldBack& operator=(const EndHeldBack&) = delete;
};

}  // namespace proc
