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

// Runs the tool with `arguments`, standard input /dev/null; its standard
// output and error go through files in `dir`. With `terminal`, standard
// error is a pseudo-terminal instead, and `errors` what reached it. The
// tool has this process's environment without SBBSCTRL, and `settings`
// (NAME=VALUE).
ToolRun RunUserList(const std::string& dir, std::vector<std::string> arguments, bool terminal = false,
                    std::vector<std::string> settings = {});
