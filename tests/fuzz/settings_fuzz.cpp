// The settings on any command line a board may build: the arguments are the
// input split at its 00h bytes, put into the environment from the argument
// the first byte chooses (1 to 4) on, the QU_ names looked over, and the
// values of the settings read by the readers of names and of the user base
// (QU_DRIVE_x, MIRABEX_USERS). Every argument NAME=VALUE from that one on is
// then the setting's value (the last one of a name wins), every problem is
// one line naming its setting, and nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/user_base/user_base.h"
#include "platform/dos/paths.h"
#include "platform/dos/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The environment as the door started, so every input starts from it.
void Forget(const std::vector<std::string>& names) {
  for (const std::string& name : names) ::unsetenv(name.c_str());
  dos::ReloadDriveMap();
  dos::ResetSettingProblemsForTest();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Fresh();
  const int first = 1 + data[0] % 4;
  std::vector<std::string> arguments{"mirabex"};
  std::string piece;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(piece);
      piece.clear();
    } else {
      piece += static_cast<char>(data[i]);
    }
  }
  arguments.push_back(piece);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  dos::ApplySettingArguments(static_cast<int>(arguments.size()), argv.data(), first);
  std::map<std::string, std::string> applied;
  std::vector<std::string> names;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::size_t eq = arguments[i].find('=');
    if (eq == std::string::npos || eq == 0) continue;
    const std::string name = arguments[i].substr(0, eq);
    names.push_back(name);
    if (static_cast<int>(i) >= first && std::getenv(name.c_str()) != nullptr) {
      applied[name] = arguments[i].substr(eq + 1);
    }
  }
  for (const auto& [name, value] : applied) fuzz::Require(dos::SettingValue(name.c_str()) == value);

  dos::CheckSettingNames();
  dos::ReloadDriveMap();
  (void)dos::Resolve("C:\\BBS\\DORINFO1.DEF");
  (void)dos::Resolve("D:FILE");
  UserBaseSource source;
  std::string reason;
  if (!UserBaseFromEnvironment("user.lst", source, reason)) fuzz::Require(!reason.empty());
  for (const dos::SettingProblem& problem : dos::TakeSettingProblems()) {
    fuzz::Require(dos::ProblemLine(problem).starts_with("Setting " + problem.name + "="));
  }
  Forget(names);
  return 0;
}
