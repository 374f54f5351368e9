// The command line of `userlist duplicates`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace userlist {

// The command line of `duplicates`.
struct DuplicatesCommand {
  std::string BaseValue;  // FORMAT:PATH
  std::string ChecksList;
  bool Json = false;
  bool OneUser = false;
  std::int32_t UserNumber = 0;
  std::string Control;  // Synchronet's ctrl/ directory
};

// False, with the error's words, when the command line is wrong.
bool ParseDuplicatesCommand(const std::vector<std::string>& args, DuplicatesCommand& command, std::string& error);

}  // namespace userlist
