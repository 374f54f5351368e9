// mirabex.ini on any bytes, with one setting (the first byte chooses which
// row) also in the environment. Every setting then read from the file
// names its line and holds no line end; the environment's value stands
// over the file's; every problem is one line naming its setting, the file
// or the file's line; and nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/door_settings.h"
#include "platform/dos/settings.h"
#include "platform/dos/settings_testing.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Every name of every row of the table.
const std::vector<std::string>& AllNames() {
  static const std::vector<std::string> names = [] {
    RegisterDoorSettings();
    std::vector<std::string> all;
    for (const dos::SettingRow& row : dos::SettingRows()) {
      if (row.last.empty()) {
        all.emplace_back(row.name);
      } else {
        for (const char c : row.last) all.push_back(std::string(row.name) + c);
      }
    }
    for (const std::string& name : all) ::unsetenv(name.c_str());
    return all;
  }();
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Fresh();
  const std::vector<std::string>& names = AllNames();
  const std::string& overridden = names[data[0] % names.size()];
  ::setenv(overridden.c_str(), "from the environment", 1);
  const std::string file(fuzz::Bytes(data + 1, size - 1));
  TempDir::Write("mirabex.ini", file);

  dos::LoadSettings("mirabex.ini");
  for (const std::string& name : names) {
    if (!dos::SettingIsSet(name.c_str())) continue;
    const std::string source = dos::SettingSource(name.c_str());
    const std::string value(dos::SettingValue(name.c_str()));
    if (name == overridden) {
      fuzz::Require(source == "the environment" && value == "from the environment");
      continue;
    }
    fuzz::Require(source.starts_with("mirabex.ini line "));
    fuzz::Require(value.find_first_of("\r\n") == std::string::npos);
    fuzz::Require(file.find(value) != std::string::npos);
  }
  for (const dos::SettingProblem& problem : dos::TakeSettingProblems()) {
    const std::string line = dos::ProblemLine(problem);
    if (problem.file) {
      fuzz::Require(line.starts_with("File mirabex.ini"));
    } else {
      fuzz::Require(line.starts_with("Setting " + problem.name + "="));
    }
  }
  ::unsetenv(overridden.c_str());
  dos::ResetSettingsForTest();
  dos::ResetSettingProblemsForTest();
  return 0;
}
