// Texts: capitalising names, case, trimming, number texts.
// Upper-casing changes only "a" to "z"; every other byte stays.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/common/fixed_text.h"

Text255 NameCase(std::string_view text);
// A name as a text of 35: a name of UTF-8 (a board that keeps its text so)
// is cut at the end of a character, never inside one.
Text35 NameText(std::string_view name);
Text255 UpperText(std::string_view text);
Text255 TrimLeading(std::string_view text);
Text255 TrimTrailing(std::string_view text);
Text255 NumberText(std::int32_t value);
// The value of a text read as a signed decimal number, as a drop file's
// number lines are read: leading blanks and one sign allowed, anything else
// (trailing blanks included) gives 0; the low 16 bits are kept.
std::int16_t NumberValue(std::string_view text);
