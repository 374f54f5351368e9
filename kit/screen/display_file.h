// The display file viewer.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/common/fixed_text.h"

// A text_colour of 0 leaves the colour as it is; a prompt_colour of 0 turns page stops off.
void ShowFile(std::uint8_t text_colour, std::uint8_t pause_mode, std::uint8_t prompt_colour, std::string_view file_name,
              std::string_view directory);
void SetColourCode(std::string_view code);
Text255 AddBackslash(std::string_view text);
