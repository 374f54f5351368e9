#include "platform/dos/settings.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/dos/settings_testing.h"

extern char** environ;

namespace dos {
namespace {

struct Problems {
  std::mutex lock;
  std::vector<SettingProblem> waiting;
  std::vector<std::string> seen;  // every line ever reported, so each is kept once
};

Problems& TheProblems() {
  static Problems problems;
  return problems;
}

// The names the door reads; QU_DRIVE_ and QU_COM are families.
constexpr std::string_view KnownNames[] = {
    "QU_CONSOLE",
    "QU_SCREEN",
    "QU_VIDEO",
    "QU_DEBUG",
    "QU_DESQVIEW",
    "QU_DROPDIR",
    "QU_DROPFILE",
    "QU_LOG",
    "OUTBUFF",
    "RASEM",
    "RA",
    "QUICK",
    "MIRABEX_USERS",
    "MIRABEX_USER_NUMBER",
    "SBBSCTRL",
    "SBBSDATA",
    "MIRABEX_BUSY",
    "QU_CALLER_CHARSET",
    "MIRABEX_CHECKS",
    "MIRABEX_CALLER_SEES",
    "MIRABEX_CHARSET",
};

bool IsVariableName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

// NAME=VALUE with a NAME an environment variable can have.
bool SplitAssignment(std::string_view argument, std::string_view& name, std::string_view& value) {
  const std::size_t eq = argument.find('=');
  if (eq == std::string_view::npos) return false;
  name = argument.substr(0, eq);
  value = argument.substr(eq + 1);
  return IsVariableName(name);
}

}  // namespace

std::string_view SettingValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

void ApplySettingArguments(int argc, char** argv, int first) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    std::string_view name, value;
    if (!SplitAssignment(argv[i], name, value)) continue;
    if (i < first) {
      ReportSettingProblem(name, value,
                           "given in the node number's place: the node number comes first, so the setting "
                           "is not applied");
      continue;
    }
    const std::string variable(name);
    const std::string text(value);
    ::setenv(variable.c_str(), text.c_str(), 1);
  }
}

bool IsKnownSetting(std::string_view name) {
  for (std::string_view known : KnownNames) {
    if (name == known) return true;
  }
  if (name.size() == 7 && name.starts_with("QU_COM")) return name[6] >= '1' && name[6] <= '4';
  if (name.size() == 10 && name.starts_with("QU_DRIVE_")) return name[9] >= 'A' && name[9] <= 'Z';
  return false;
}

void CheckSettingNames() {
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view assignment = *e;
    if (!assignment.starts_with("QU_")) continue;
    std::string_view name, value;
    if (!SplitAssignment(assignment, name, value) || IsKnownSetting(name)) continue;
    ReportSettingProblem(name, value, "not a setting of the door; nothing reads it");
  }
}

namespace {

void Report(SettingProblem problem) {
  const std::string line = ProblemLine(problem);
  Problems& problems = TheProblems();
  std::lock_guard<std::mutex> hold(problems.lock);
  for (const std::string& seen : problems.seen) {
    if (seen == line) return;
  }
  problems.seen.push_back(line);
  problems.waiting.push_back(std::move(problem));
}

}  // namespace

void ReportSettingProblem(std::string_view name, std::string_view value, std::string_view reason) {
  Report(SettingProblem{std::string(name), std::string(value), std::string(reason)});
}

void ReportFileProblem(std::string_view name, std::string_view reason) {
  Report(SettingProblem{std::string(name), std::string(), std::string(reason), true});
}

std::vector<SettingProblem> TakeSettingProblems() {
  Problems& problems = TheProblems();
  std::lock_guard<std::mutex> hold(problems.lock);
  std::vector<SettingProblem> taken;
  taken.swap(problems.waiting);
  return taken;
}

std::string ProblemLine(const SettingProblem& problem) {
  if (problem.file) return "File " + problem.name + ": " + problem.reason;
  std::string line = "Setting " + problem.name + "=";
  // An empty value or one with blanks at its ends is shown in quotes.
  const bool quote = problem.value.empty() || problem.value.front() == ' ' || problem.value.back() == ' ';
  if (quote) line += '"';
  line += problem.value;
  if (quote) line += '"';
  line += ": ";
  line += problem.reason;
  return line;
}

std::string ErrnoWords(int err) { return std::strerror(err); }

void ResetSettingProblemsForTest() {
  Problems& problems = TheProblems();
  std::lock_guard<std::mutex> hold(problems.lock);
  problems.waiting.clear();
  problems.seen.clear();
}

}  // namespace dos
