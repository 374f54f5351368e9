// QU_MINUTES=N: the caller's minutes left, standing over the drop file's.
//
// For a board whose drop file says 0 minutes where the caller has time: WWIV
// writes its new-user program's drop files before the caller is logged on,
// and each says 0 minutes left, which would end the door at once with
// "Time Limit Exceeded". Unset, the drop file's minutes hold, 0 included.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The minutes of a value: digits (blanks around them allowed) giving 1 to
// 32767; none for anything else.
std::optional<std::int16_t> MinutesValue(std::string_view value);

// Sets the session's minutes left from QU_MINUTES, when it is set; a value
// that is no number of minutes is named in the door log, and the drop file's
// minutes are kept. Called once, right after the drop file is read.
void TakeMinutesSetting();
