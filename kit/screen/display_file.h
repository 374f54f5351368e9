// The display file viewer.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/common/fixed_text.h"
#include "kit/terminal/output.h"

// `origin`: whose text the file holds; TextOrigin::Board for a file the door
// writes with the board's names in it (the in-use semaphore). The names its
// codes stand for are the board's text in every file.
void ShowFile(std::uint8_t text_colour, std::uint8_t pause_mode, std::uint8_t prompt_colour, std::string_view file_name,
              std::string_view directory, TextOrigin origin = TextOrigin::Door);
void SetColourCode(std::string_view code);
Text255 AddBackslash(std::string_view text);
