// Texts from a board's SQLite base as the door's code page 437 bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/unicode_text.h"

// A board that stores UTF-8 gets its characters back as code page 437, and
// '?' for a character the code page lacks; bytes that are not UTF-8 are
// taken as code page 437 already and kept. At most 255 bytes are kept.
std::string Cp437FromDatabase(std::string_view text);

// A text of the database in `charset`: code page 437 as Cp437FromDatabase
// gives it, or UTF-8 as the board keeps it, cut to 255 bytes at a
// character's end.
std::string DatabaseText(std::string_view text, dos::TextCharset charset);
