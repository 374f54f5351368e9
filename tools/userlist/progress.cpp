// The progress line of a long read.
#include "tools/userlist/progress.h"

#include <iostream>
#include <string>

namespace userlist {

bool progress_shown = false;

void ShowProgress(std::string_view phase, std::size_t users) {
  progress_shown = true;
  std::string line = "\r\x1B[K" + std::string(phase);
  if (phase == "reading") line += " " + std::to_string(users) + " users";
  std::cerr << line << std::flush;
}

}  // namespace userlist
