// The directories the session is given (the drop file's path, RASEM, the
// door's own settings) as the prefix the session's names are built on.
#pragma once

#include <string_view>

#include "kit/common/fixed_text.h"

// The directory name ending in one backslash; ends the process with exit
// code 6 when the directory cannot be entered, and then, for a name that
// came from the setting `setting`, reports why (dos::ReportSettingProblem).
Text255 DirPrefix(std::string_view name, const char* setting = nullptr);
