// Texts in a board's own character set: code page 437 (the DOS boards,
// Synchronet, WWIV) or UTF-8 (Envy, ENiGMA½), their letters compared
// case-blind whatever the script, and the forms a code page 437 screen or
// file takes them in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

enum class TextCharset { Cp437, Utf8 };

// The length of the well-formed UTF-8 sequence at `i` (1 for a byte below
// 80h) and its code point; 0 when the bytes there are no UTF-8.
std::size_t DecodeUtf8At(std::string_view text, std::size_t i, char32_t& code_point);

// True when the whole text is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// The small letter of a capital (Latin, Greek, Cyrillic, Armenian, Georgian,
// the full-width forms); every other code point as it is.
char32_t SmallLetter(char32_t code_point);

// The capital of a small letter by the same tables (ß, which has none in a
// name, and every other code point as it is): SmallLetter of the capital
// gives the letter back, the final sigma's capital is the sigma's.
char32_t CapitalLetter(char32_t code_point);

// A name of UTF-8 with the first letter of each word (at the start, after a
// blank or a hyphen) a capital and every other letter small, as the code
// page's name case does for "a" to "z"; a capital sigma at the end of a word
// becomes the final sigma. Bytes that are no UTF-8 stay as they are.
std::string NameCaseUtf8(std::string_view text);

// The text with every letter small, as UTF-8: two texts of one charset are
// the same name but for case when their folded forms are equal. A byte of a
// UTF-8 text that is no UTF-8 is kept as a value of its own, so that two
// texts are never equal because both hold bytes that are no character.
std::string FoldedName(std::string_view text, TextCharset charset);

// A UTF-8 text as code page 437 for a screen or a file of that code page:
// each character as its byte, "?" for one the code page lacks, for one whose
// byte would be a control byte (below 20h) and for bytes that are no UTF-8.
std::string Cp437FromUtf8(std::string_view utf8);

// A text of `from` in the charset `to`: code page 437 to UTF-8, each byte
// from 80h up as its glyph and the bytes below as they are (control bytes
// keep their meaning); UTF-8 to code page 437 as Cp437FromUtf8 gives it.
std::string TextIn(std::string_view text, TextCharset from, TextCharset to);

// The text cut to at most `bytes` bytes, never inside a UTF-8 character.
std::string_view CutAtCharacter(std::string_view text, std::size_t bytes, TextCharset charset);

}  // namespace dos
