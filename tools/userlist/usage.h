// The tool's help text, and a wrong command line said with it (exit 1).
#pragma once

#include <string>

namespace userlist {

// The help text; the rooms come from the record's layout.
std::string Usage();
// Says `what` and the help text on standard error; exit 1.
int UsageError(const char* what);

}  // namespace userlist
