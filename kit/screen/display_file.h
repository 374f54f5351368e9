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
// Shows a text held in memory as ShowFile shows a file of it: its lines end
// as a text file's do, and are cut to 255 characters.
void ShowText(std::uint8_t text_colour, std::uint8_t pause_mode, std::uint8_t prompt_colour, std::string_view text,
              TextOrigin origin = TextOrigin::Door);
void SetColourCode(std::string_view code);
Text255 AddBackslash(std::string_view text);
