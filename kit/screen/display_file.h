// The display file viewer.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/common/fixed_text.h"

void ShowFile(std::uint8_t text_colour, std::uint8_t pause_mode, std::uint8_t prompt_colour, std::string_view file_name,
              std::string_view directory);
// Shows a text held in memory as ShowFile shows a file of it: its lines end
// as a text file's do, and are cut to 255 characters.
void ShowText(std::uint8_t text_colour, std::uint8_t pause_mode, std::uint8_t prompt_colour, std::string_view text);
void SetColourCode(std::string_view code);
Text255 AddBackslash(std::string_view text);
