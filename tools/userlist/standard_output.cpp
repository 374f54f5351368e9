// The tool's one standard output and the exit code once it is written.
#include "tools/userlist/standard_output.h"

#include <cstring>
#include <iostream>

#include "tools/userlist/exit_codes.h"

namespace userlist {

StandardOutput out;

int Written(int code) {
  if (out.Flush()) return code;
  std::cerr << "userlist: cannot write the standard output: " << std::strerror(out.Error()) << "\n";
  return ExitIo;
}

}  // namespace userlist
