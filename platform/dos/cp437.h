// Code page 437, the character set of the PC's text screen, as Unicode.
//
// Every one of the 256 cell bytes has a glyph: 00h-1Fh are the screen's
// symbols (01h a smiling face, 1Bh a left arrow), not control codes. 00h,
// shown as a blank on the screen, maps to U+0020, and FFh to the no-break
// space U+00A0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {

// The code point the screen shows for a cell byte.
char32_t ToUnicode(std::uint8_t byte);
// The cell byte of a code point, or -1 when code page 437 has none.
int FromUnicode(char32_t code_point);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t code_point);
// A cell byte's glyph in UTF-8.
void AppendGlyph(std::string& out, std::uint8_t byte);
// A run of cell bytes in UTF-8.
std::string ToUtf8(std::string_view bytes);
// UTF-8 back to cell bytes; a sequence that is not UTF-8 or has no cell
// byte becomes '?'.
std::string FromUtf8(std::string_view utf8);

}  // namespace cp437
