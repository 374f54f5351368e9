// The sysop's own program for the report: run without a shell, the report
// on its standard input, its standard output thrown away (it is never the
// caller's line), its standard error read for the door log, and killed,
// with every process it started in its process group, when it runs too
// long or the door can wait no longer. It starts with the default signals
// and dies with a door killed outright; what it leaves running when it
// ends is ended with the door (`proc::EndLeftoverChildren`).
#pragma once

#include <string>
#include <vector>

// How long the program may run.
constexpr int NotifyCommandLimitMs = 10000;

struct CommandRun {
  std::string Path;                      // a Linux path
  std::vector<std::string> Environment;  // the whole environment, NAME=VALUE
  std::string Input;
  int LimitMs = NotifyCommandLimitMs;
  // When this descriptor becomes readable the program is killed at once;
  // -1 for none.
  int CancelFd = -1;
};

struct CommandEnd {
  enum class How { Exited, Signalled, TimedOut, Cancelled, NotStarted };
  How Way = How::NotStarted;
  int Status = 0;         // the exit code, or the signal
  std::string Failure;    // why it did not start
  std::string ErrorLine;  // the first line of its standard error
};

CommandEnd RunNotifyCommand(const CommandRun& run);

// The end in the door log's words: "exit 0", "exit 3: no such area",
// "killed after 10 s", ...
std::string DescribeCommandEnd(const CommandEnd& end, int limit_ms);
