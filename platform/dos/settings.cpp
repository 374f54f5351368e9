/*
 * Keeps one table of setting rows and, once LoadSettings has run, the value and source of each
 * setting found. Rows have to be registered and arguments applied before LoadSettings, which
 * merges the settings file with the environment, reloads the drive map and checks names and
 * values; readers then go through the table. A name without a row is looked up in the environment
 * throughout. Problems found on the way collect in a second store, under a lock, until
 * TakeSettingProblems fetches them.
 */
#include "platform/dos/settings.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/dos/ascii.h"
#include "platform/dos/errors.h"
#include "platform/dos/paths.h"
#include "platform/dos/settings_testing.h"
#include "platform/dos/text_file.h"

// POSIX leaves this declaration to the program; CheckSettingNames walks the list.
extern char** environ;

namespace dos {
namespace {

// `waiting` is emptied by each TakeSettingProblems, `seen` is not: a problem already fetched does
// not come back when the settings are loaded again.
struct Problems {
  std::mutex lock;
  std::vector<SettingProblem> waiting;
  std::vector<std::string> seen;  // every line ever reported, so each is kept once
};

Problems& TheProblems() {
  static Problems problems;
  return problems;
}

// A value of the table and where it came from.
struct Held {
  std::string value;
  std::string source;
};

struct Table {
  std::vector<SettingRow> rows;
  // Read once at start-up; before that, values come from the environment
  // as it is when they are asked for.
  bool loaded = false;
  // Holds only the settings that are set, perhaps to an empty value; a missing key means unset.
  // std::less<> lets a string_view be looked up without building a string.
  std::map<std::string, Held, std::less<>> values;
  std::vector<std::string> from_arguments;  // the names given as arguments
};

Table& TheTable() {
  // Built at the first call, so rows may be registered even while other static objects are still
  // being constructed.
  static Table table;
  return table;
}

// A family name is the row's name plus exactly one character of `last`: with QU_COM and "1234",
// QU_COM3 matches, while QU_COM, QU_COM5 and QU_COM12 do not.
bool RowHolds(const SettingRow& row, std::string_view name) {
  if (row.last.empty()) return name == row.name;
  return name.size() == row.name.size() + 1 && name.starts_with(row.name) &&
         row.last.find(name.back()) != std::string_view::npos;
}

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
  // The first "=" divides, so the value may hold more of them: A=B=C gives A and B=C. Both parts
  // are views into the argument.
  const std::size_t eq = argument.find('=');
  if (eq == std::string_view::npos) return false;
  name = argument.substr(0, eq);
  value = argument.substr(eq + 1);
  return IsVariableName(name);
}

}  // namespace

// The view points into the table or the environment itself; it must not be kept across a
// LoadSettings or a change of that variable.
std::string_view SettingValue(const char* name) {
  const Table& table = TheTable();
  // A name no row holds is read from the environment, loaded or not: a
  // reader whose row is missing keeps its value (the table's test names
  // every row).
  if (table.loaded && FindSetting(name) != nullptr) {
    const auto found = table.values.find(std::string_view(name));
    return found != table.values.end() ? std::string_view(found->second.value) : std::string_view();
  }
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

bool SettingIsSet(const char* name) {
  const Table& table = TheTable();
  if (table.loaded && FindSetting(name) != nullptr) return table.values.contains(std::string_view(name));
  return std::getenv(name) != nullptr;
}

std::string_view SettingOrFallback(const char* name) {
  const std::string_view value = SettingValue(name);
  if (!value.empty()) return value;
  const SettingRow* row = FindSetting(name);
  return row != nullptr ? row->fallback : std::string_view();
}

std::string SettingSource(const char* name) {
  const Table& table = TheTable();
  if (table.loaded && FindSetting(name) != nullptr) {
    const auto found = table.values.find(std::string_view(name));
    return found != table.values.end() ? found->second.source : std::string();
  }
  if (std::getenv(name) == nullptr) return std::string();
  // ApplySettingArguments has put the arguments into the environment, so only this list of names
  // tells the two apart.
  for (const std::string& given : table.from_arguments) {
    if (given == name) return "an argument";
  }
  return "the environment";
}

// A row is copied, but its name and texts are views whose characters must outlive the table. A row
// added after LoadSettings reads as unset until the next load, even if the environment has the
// variable.
void RegisterSettings(std::span<const SettingRow> rows) {
  Table& table = TheTable();
  for (const SettingRow& row : rows) {
    bool known = false;
    for (const SettingRow& held : table.rows) known = known || (held.name == row.name && held.last == row.last);
    if (!known) table.rows.push_back(row);
  }
}

std::span<const SettingRow> SettingRows() { return TheTable().rows; }

// The pointer leads into the vector of rows and holds only until RegisterSettings adds another
// row.
const SettingRow* FindSetting(std::string_view name) {
  for (const SettingRow& row : TheTable().rows) {
    if (RowHolds(row, name)) return &row;
  }
  return nullptr;
}

std::string RowNames(const SettingRow& row) {
  if (row.last.empty()) return std::string(row.name);
  return std::string(row.name) + row.last.front() + " .. " + std::string(row.name) + row.last.back();
}

namespace {

// Every name a row holds.
std::vector<std::string> NamesOf(const SettingRow& row) {
  if (row.last.empty()) return {std::string(row.name)};
  std::vector<std::string> names;
  for (char c : row.last) names.push_back(std::string(row.name) + c);
  return names;
}

// The settings file's lines into `read`, each NAME=VALUE of a setting of
// the table; every other line but a comment or a blank one is reported.
void ReadSettingsFile(std::string_view file_name, std::map<std::string, Held, std::less<>>& read) {
  TextFile file(file_name);
  const int error = file.TryReset();
  // The settings file is optional: a missing one is no problem to report.
  if (error == FileNotFound || error == PathNotFound) return;
  const std::string shown(file_name);
  if (error != 0) {
    const std::string why = WhyNotFound(file_name, false);
    ReportFileProblem(shown,
                      (why.empty() ? "DOS error " + std::to_string(error) : why) + "; its settings are not read");
    return;
  }
  std::size_t number = 0;
  while (!file.Eof()) {
    std::string line;
    if (const int read_error = file.TryReadLine(line, 4096); read_error != 0) {
      ReportFileProblem(shown, "it cannot be read after line " + std::to_string(number) + " (DOS error " +
                                   std::to_string(read_error) + "); the rest of it is not read");
      // The settings of the lines read so far stay in effect.
      break;
    }
    ++number;
    // A line read holds no CR: it ends the line.
    const std::string text(WithoutBlanksAround(line));
    if (text.empty() || text.front() == '#') continue;
    const std::size_t eq = text.find('=');
    // Without "=" the name is cut to nothing, so eq + 1 further down is reached only with a real
    // position.
    const std::string name(WithoutBlanksAround(std::string_view(text).substr(0, eq == std::string::npos ? 0 : eq)));
    const std::string where = shown + " line " + std::to_string(number);
    if (eq == std::string::npos || name.empty()) {
      ReportFileProblem(where, "\"" + text + "\" is no NAME=VALUE setting; the line is left out");
      continue;
    }
    if (FindSetting(name) == nullptr) {
      ReportFileProblem(where, name + " is no setting of the door; the line is left out");
      continue;
    }
    // A later line for the same name replaces an earlier one. NAME= stores an empty value, which
    // counts as set.
    read[name] = Held{std::string(WithoutBlanksAround(std::string_view(text).substr(eq + 1))), where};
  }
  file.TryClose();
}

}  // namespace

void LoadSettings(std::string_view file_name) {
  Table& table = TheTable();
  // While this is false, SettingSource looks at the environment and the argument names, as the
  // loop below needs; on a second load it would otherwise give the old table's source.
  table.loaded = false;
  std::map<std::string, Held, std::less<>> values;
  if (!file_name.empty()) ReadSettingsFile(file_name, values);
  for (const SettingRow& row : table.rows) {
    for (const std::string& name : NamesOf(row)) {
      const char* value = std::getenv(name.c_str());
      if (value == nullptr) continue;
      // Replaces the file's value even when the environment's is empty.
      values[name] = Held{value, SettingSource(name.c_str())};
    }
  }
  table.values = std::move(values);
  // Must come before the checks: until it is true, SettingValue sees only the environment and
  // would miss the file's values.
  table.loaded = true;
  // The drives are named by settings, perhaps the file's.
  ReloadDriveMap();
  CheckSettingNames();
  CheckSettings();
}

void CheckSettings() {
  for (const SettingRow& row : SettingRows()) {
    if (row.check == nullptr) continue;
    for (const std::string& name : NamesOf(row)) {
      const std::string_view value = SettingValue(name.c_str());
      if (value.empty()) continue;
      std::string reason = row.check(name, value);
      if (reason.empty()) continue;
      // A value of the settings file says where it stands there.
      const std::string source = SettingSource(name.c_str());
      // Only the sources made by ReadSettingsFile contain " line "; "an argument" and "the
      // environment" add nothing to the reason.
      if (source.find(" line ") != std::string::npos) reason += " (" + source + ")";
      ReportSettingProblem(name, value, reason);
    }
  }
}

std::string SettingValueProblem(std::string_view name, std::string_view value) {
  const SettingRow* row = FindSetting(name);
  if (row == nullptr || row->check == nullptr || value.empty()) return std::string();
  return row->check(name, value);
}

std::string CheckSwitch(std::string_view, std::string_view value) {
  if (SameIgnoringCase(value, "ON") || SameIgnoringCase(value, "OFF")) return std::string();
  return "neither ON nor OFF; read as OFF";
}

// With `first` 2, a setting in argv[1] is reported and one in argv[2] applied. This has to run
// before LoadSettings, since a loaded table no longer follows the environment for its own names.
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
    // setenv needs terminated strings, and the name's view ends at the "=" inside the argument.
    const std::string variable(name);
    const std::string text(value);
    ::setenv(variable.c_str(), text.c_str(), 1);
    TheTable().from_arguments.push_back(variable);
  }
}

bool IsKnownSetting(std::string_view name) { return FindSetting(name) != nullptr; }

void CheckSettingNames() {
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view assignment = *e;
    if (!assignment.starts_with("QU_")) continue;
    std::string_view name, value;
    // Arguments are in the environment by now, so a misspelt QU_ name among them is found here
    // too.
    if (!SplitAssignment(assignment, name, value) || IsKnownSetting(name)) continue;
    ReportSettingProblem(name, value, "not a setting of the door; nothing reads it");
  }
}

namespace {

// Two problems are the same when their log lines are: the same setting with another value or
// reason is kept as well. The lock covers both the search and the adding, so two threads cannot
// add one line twice.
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
  // The last field marks a file's problem, for which ProblemLine leaves out the value.
  Report(SettingProblem{std::string(name), std::string(), std::string(reason), true});
}

std::vector<SettingProblem> TakeSettingProblems() {
  Problems& problems = TheProblems();
  std::lock_guard<std::mutex> hold(problems.lock);
  std::vector<SettingProblem> taken;
  // The swap leaves `waiting` empty, so each problem is handed out once.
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

// The rows stay registered, and variables that arguments put into the environment stay there;
// their source is then "the environment".
void ResetSettingsForTest() {
  Table& table = TheTable();
  table.loaded = false;
  table.values.clear();
  table.from_arguments.clear();
}

void ResetSettingProblemsForTest() {
  Problems& problems = TheProblems();
  std::lock_guard<std::mutex> hold(problems.lock);
  problems.waiting.clear();
  // Without this, a line reported in an earlier test would be dropped as already seen.
  problems.seen.clear();
}

}  // namespace dos
