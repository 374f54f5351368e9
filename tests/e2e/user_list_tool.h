// The user-list tool (`userlist`, built beside the door) run as a sysop runs
// it, for the end-to-end tests.
#pragma once

#include <string>
#include <vector>

struct ToolRun {
  int code = -1;  // the exit code; -1 when it did not start or did not exit
  std::string output;
  std::string errors;
};

// Where the tool's standard output goes: a file in `dir` (the run's
// `output`), a full disk, or a pipe whose reader has gone.
enum class ToolOutput { File, DevFull, ClosedPipe };

// Runs the tool with `arguments`, standard input /dev/null; its standard
// output and error go through files in `dir`. With `terminal`, standard
// error is a pseudo-terminal instead, and `errors` what reached it. The
// tool has this process's environment without SBBSCTRL, and `settings`
// (NAME=VALUE).
ToolRun RunUserList(const std::string& dir, std::vector<std::string> arguments, bool terminal = false,
                    std::vector<std::string> settings = {}, ToolOutput output = ToolOutput::File);

// The tool started as RunUserList starts it (no terminal), and not waited
// for: a test may signal it, then Finish() waits for its end (at most 10 s;
// code -1 when it has not ended by then, and it is killed).
class StartedUserList {
 public:
  StartedUserList(const std::string& dir, std::vector<std::string> arguments);
  ~StartedUserList();
  StartedUserList(const StartedUserList&) = delete;
  StartedUserList& operator=(const StartedUserList&) = delete;
  int Pid() const { return pid_; }
  ToolRun Finish();

 private:
  std::string dir_;
  int pid_ = -1;
  bool finished_ = false;
};
