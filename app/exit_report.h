// The exit report and the error log.
#pragma once

#include <cstdint>

#include "kit/common/fixed_text.h"

void ExitReport();
Text255 ErrorClassText(std::int16_t number);
Text255 HexWord(std::uint16_t value);
