// Reading the command line of `duplicates`.
#include "tools/userlist/duplicates_command.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "app/user_base/user_list_text.h"
#include "tools/userlist/usage.h"

namespace userlist {

using user_list_text::Escape;

// Walks the arguments after the command's name once and stops at the first it cannot place,
// leaving the message in `error`. A repeated SBBSCTRL=, --checks or --user replaces the earlier
// one, while a second base is refused. Fields filled before a failure stay set, so `command` has
// meaning only when the result is true.
bool ParseDuplicatesCommand(const std::vector<std::string>& args, DuplicatesCommand& command, std::string& error) {
  // As the door takes it: the argument over the environment.
  const char* control_env = std::getenv("SBBSCTRL");
  command.Control = control_env ? control_env : "";
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i].starts_with("SBBSCTRL=")) {
      command.Control = args[i].substr(9);
    } else if (args[i] == "--json") {
      command.Json = true;
    } else if (args[i] == "--checks" && i + 1 < args.size()) {
      command.ChecksList = args[++i];
    } else if (args[i].starts_with("--checks=")) {
      command.ChecksList = args[i].substr(9);
    } else if ((args[i] == "--user" && i + 1 < args.size()) || args[i].starts_with("--user=")) {
      const std::string number = args[i] == "--user" ? args[++i] : args[i].substr(7);
      char* end = nullptr;
      errno = 0;
      const long value = std::strtol(number.c_str(), &end, 10);
      // strtol leaves `end` on the terminator for an empty string too, so emptiness is tested
      // apart. 12x fails on its tail, and 2147483648 on the range where long has 64 bits; 0 and
      // negative numbers pass.
      if (number.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) {
        error = "--user " + Escape(number) + ": not a user number";
        return false;
      }
      command.OneUser = true;
      command.UserNumber = static_cast<std::int32_t>(value);
    } else if (command.BaseValue.empty() && !args[i].starts_with("--")) {
      command.BaseValue = args[i];
    } else {
      // A --checks or --user that comes last, with no value after it, ends up here too.
      error = "duplicates: unexpected \"" + Escape(args[i]) + "\"\n\n" + Usage();
      return false;
    }
  }
  if (command.BaseValue.empty()) {
    error = "duplicates: no FORMAT:PATH\n\n" + Usage();
    return false;
  }
  return true;
}

}  // namespace userlist
