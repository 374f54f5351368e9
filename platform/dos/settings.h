// The door's settings: environment variables (QU_COM1, QU_CONSOLE, OUTBUFF,
// ...), which a board may also give as NAME=VALUE arguments after the node
// number, and the problems found with their values.
//
// No board shows the door's output to the sysop, so a value the door
// cannot use must not change its behaviour silently: the service that
// finds the problem reports it here, and the application writes the
// reports into its log (TakeSettingProblems). Each problem is kept once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct SettingProblem {
  std::string name;    // the variable, QU_COM1 (or the file, for a file's problem)
  std::string value;   // its value as given
  std::string reason;  // why it cannot be used, and what the door does instead
  bool file = false;   // a problem of a file the door found, not of a setting
};

// The value of a setting, empty when it is not set.
std::string_view SettingValue(const char* name);

// Applies every NAME=VALUE argument from argv[first] on to the environment,
// replacing a value the environment had (the board's argument wins). An
// argument that is not NAME=VALUE is left alone; a NAME=VALUE argument
// before `first` (in the node number's place) is reported and not applied.
void ApplySettingArguments(int argc, char** argv, int first);

// Whether `name` is one of the settings the door reads.
bool IsKnownSetting(std::string_view name);
// Reports every QU_ variable of the environment that is no setting of the
// door (a misspelt name, read by nothing).
void CheckSettingNames();

// Reports a problem with a setting's value.
void ReportSettingProblem(std::string_view name, std::string_view value, std::string_view reason);
// Reports a problem with a file the door found but cannot use (a drop file
// that is empty or no regular file), named as the door looked for it.
void ReportFileProblem(std::string_view name, std::string_view reason);
// The problems reported since the last call, in the order reported.
std::vector<SettingProblem> TakeSettingProblems();
// The problem as one line for the log: "Setting NAME=VALUE: reason", or
// "File NAME: reason".
std::string ProblemLine(const SettingProblem& problem);

// The operating system's words for an errno value.
std::string ErrnoWords(int err);

}  // namespace dos
