// The door's settings: environment variables (QU_COM1, QU_CONSOLE, OUTBUFF,
// ...), which a board may also give as NAME=VALUE arguments after the node
// number, and the problems found with their values.
//
// Every setting is one row of one table: its name, the layer that owns it,
// its default, how its value is checked and the words that describe it.
// Each layer registers its own rows; the start-up reads every value once
// (LoadSettings) and checks it, and from then on every reader takes the
// value from the table.
//
// No board shows the door's output to the sysop, so a value the door
// cannot use must not change its behaviour silently: the service that
// finds the problem reports it here, and the application writes the
// reports into its log (TakeSettingProblems). Each problem is kept once.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Who reads a setting.
enum class SettingLayer { Platform, Kit, Door };

// Why a value that is set cannot be used, ending with what is taken
// instead; empty when it can be used. `name` is the setting's (one name of
// a family).
using SettingCheck = std::string (*)(std::string_view name, std::string_view value);

struct SettingRow {
  // The setting's name; for a family, the name without its last character
  // (QU_COM), which is one of `last` ("1234").
  std::string_view name;
  std::string_view last;
  SettingLayer layer = SettingLayer::Door;
  // What is in effect when it is unset ("" for nothing), as a value.
  std::string_view fallback;
  // Checks a value that is set and not empty; nullptr takes every value.
  SettingCheck check = nullptr;
  // The value's form in the usage text (DIR, ON, F:P; may be empty) and
  // what the setting does, in a few words.
  std::string_view form;
  std::string_view words;
};

// Adds rows to the table (a row whose name is there already is left out),
// in the order the usage text lists them.
void RegisterSettings(std::span<const SettingRow> rows);
// Every row, in the order registered.
std::span<const SettingRow> SettingRows();
// The row of a setting's name (any name of a family), or nullptr.
const SettingRow* FindSetting(std::string_view name);
// A row's name as the usage text and the README give it: QU_VIDEO, or
// "QU_COM1 .. QU_COM4" for a family.
std::string RowNames(const SettingRow& row);

// Reads every setting of the table once, the environment (which holds the
// arguments, see ApplySettingArguments) standing over the settings file
// `file_name` (NAME=VALUE lines, # comments; "" for none), and checks each
// value: a value that cannot be used, a line of the file that is no
// setting and a file that cannot be read are each reported once. Before
// it, a setting is read from the environment as it is at that moment.
void LoadSettings(std::string_view file_name);
// Checks each setting's value as the table holds it (part of LoadSettings).
void CheckSettings();
// Why `value` of the setting `name` cannot be used, "" when it can (or when
// the table has no such row).
std::string SettingValueProblem(std::string_view name, std::string_view value);

struct SettingProblem {
  std::string name;    // the variable, QU_COM1 (or the file, for a file's problem)
  std::string value;   // its value as given
  std::string reason;  // why it cannot be used, and what the door does instead
  bool file = false;   // a problem of a file the door found, not of a setting
};

// The value of a setting, empty when it is not set: the table's, once the
// start-up has read it (a name no row holds is the environment's).
std::string_view SettingValue(const char* name);
// Whether a setting is set at all (perhaps to an empty value).
bool SettingIsSet(const char* name);
// The value, or the row's fallback when it is unset or empty.
std::string_view SettingOrFallback(const char* name);
// Where the value in effect came from: "an argument", "the environment",
// "mirabex.ini line N" or "" when unset.
std::string SettingSource(const char* name);

// Applies every NAME=VALUE argument from argv[first] on to the environment,
// replacing a value the environment had (the board's argument wins). An
// argument that is not NAME=VALUE is left alone; a NAME=VALUE argument
// before `first` (in the node number's place) is reported and not applied.
void ApplySettingArguments(int argc, char** argv, int first);

// Whether `name` is one of the settings the door reads (a row of the table).
bool IsKnownSetting(std::string_view name);
// Reports every QU_ variable of the environment that is no setting of the
// door (a misspelt name, read by nothing).
void CheckSettingNames();

// The check of an ON/OFF switch: anything but ON or OFF is read as OFF.
std::string CheckSwitch(std::string_view name, std::string_view value);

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
