// The run's output, to the caller and the local screen (while the checks run
// for the sysop only, to the local screen alone), and its centred lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

void ColourLine(std::uint8_t foreground, std::string_view text);
void ColourText(std::uint8_t foreground, std::string_view text);
void WriteNewLine();
void CentredLine(std::uint8_t foreground, std::string_view text);
void CentredText(std::uint8_t foreground, std::string_view text);
// The column a centred text starts in (8 bits).
std::uint8_t CentreColumn(std::size_t length);
// A line of the sysop's: on the local screen only while the checks run for
// the sysop only, else on both screens in the sysop's colours.
void SysopScreenLine(std::string_view line);
