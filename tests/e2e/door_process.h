// The real door program run as a board runs it, with a caller on the other
// end of its line.
//
// The caller's line is one end of a socket pair, given to the door as
// descriptor 3 with QU_COM1=fd:3,raw (no telnet processing, so the bytes
// compare exactly). The sysop's screen is the door's standard output, a
// pipe: QU_CONSOLE=stdio on a stream that is not a terminal passes the local
// bytes through unchanged. The local keyboard is standard input: /dev/null,
// or a pipe the test types into. Every wait is bounded; a door that does not
// end in time is killed, so a faulty door never hangs the tests.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct DoorOptions {
  // The program to run; empty for the door itself.
  std::string program;
  // The working directory of the door (the board's directory).
  std::string directory = ".";
  std::vector<std::string> arguments = {"1"};
  // Standard input a pipe the test can type into, instead of /dev/null.
  bool keyboard = false;
  // Further environment variables, NAME=value; NAME alone takes one of the
  // door's defaults (QU_COM1, QU_CONSOLE) out of the environment.
  std::vector<std::string> environment;
  // The sysop's screen lost from the start: standard output a pipe whose
  // reading end is closed, or (when set) this file, such as /dev/full.
  bool local_closed = false;
  std::string local_file;
  // A signal already pending when the door starts (blocked across exec, as
  // a board may start it): it must arrive at the door's very first moment.
  int pending_signal = 0;
  // A limit on the size of any file the door writes (RLIMIT_FSIZE), with
  // SIGXFSZ at its default, as a shell's `ulimit -f` gives it; 0 for none.
  std::uint64_t file_size_limit = 0;
};

// How the process ended.
struct DoorEnd {
  bool exited = false;     // ended by itself with an exit code
  int code = -1;           // the exit code, when exited
  int signal = 0;          // the signal that ended it, when not exited
  bool timed_out = false;  // killed by the test after its wait ran out

  bool operator==(int exit_code) const { return exited && code == exit_code; }
};
std::string Describe(const DoorEnd& end);

// Bytes made readable for failure messages: control and non-ASCII bytes as
// \xNN, ESC as \e, CR and LF as \r and \n.
std::string Printable(std::string_view bytes);

class DoorProcess {
 public:
  // Default wait for anything the door is to do: generous, for slow and
  // sanitizer builds; a passing test never waits it out.
  static constexpr int WaitMs = 20000;

  explicit DoorProcess(DoorOptions options);
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // Reads until the caller has received `text` (anywhere in all it has
  // received); false when the door ends or the wait runs out first.
  bool CallerWaitsFor(std::string_view text, int timeout_ms = WaitMs);
  // The same for the sysop's screen.
  bool LocalWaitsFor(std::string_view text, int timeout_ms = WaitMs);
  // Reads until the caller has received one of `texts`: its index, or -1.
  int CallerWaitsForOneOf(const std::vector<std::string>& texts, int timeout_ms = WaitMs);
  void CallerSends(std::string_view bytes);
  // Keys on the local keyboard (needs DoorOptions::keyboard).
  void SysopTypes(std::string_view bytes);
  // Reads until the caller has received at least `bytes` bytes; false when
  // the door ends or the wait runs out first.
  bool CallerReceives(std::size_t bytes, int timeout_ms = WaitMs);
  // The caller's end of the line is closed: the carrier drops.
  void HangUp();
  // Sends the door a signal (as a board does on hang-up: SIGHUP, SIGTERM).
  void Signal(int signal_number);
  // The door's process, until it has ended.
  pid_t Pid() const { return pid_; }
  // Waits for the door to end, reading everything it still writes. Kills it
  // when the wait runs out.
  DoorEnd WaitForEnd(int timeout_ms = WaitMs);

  const std::string& Caller() const { return caller_; }
  const std::string& Local() const { return local_; }
  const std::string& Errors() const { return errors_; }
  // Everything seen so far, for failure messages.
  std::string Transcript() const;

 private:
  // One round of reading whatever is there, waiting at most `timeout_ms`.
  void Pump(int timeout_ms);
  bool Reap(bool block);
  int WaitUntil(const std::string& stream, const std::vector<std::string>& texts, int timeout_ms);
  void Kill();

  pid_t pid_ = -1;
  int caller_fd_ = -1;    // the caller's end of the line
  int local_fd_ = -1;     // the door's standard output
  int errors_fd_ = -1;    // the door's standard error
  int keyboard_fd_ = -1;  // the door's standard input, when a pipe
  bool caller_readable_ = true;
  bool local_readable_ = true;
  bool errors_readable_ = true;
  std::string caller_;
  std::string local_;
  std::string errors_;
  DoorEnd end_;
  bool ended_ = false;
};
