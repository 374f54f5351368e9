// The exit report and the error log.
#pragma once

#include <cstdint>
#include <string>

#include "kit/common/fixed_text.h"

void ExitReport();
Text255 ErrorClassText(std::int16_t number);
Text255 HexWord(std::uint16_t value);
// Why a file was not written or deleted, in the exit report's words for the
// DOS error: "(file access denied)"; "(error N)" for a number it has none for.
std::string NotDoneWords(int error);
