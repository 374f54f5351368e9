// Whole files by name: created or replaced with their whole content at once,
// erased and renamed (the DOS services of those names). Each has a Try form
// that returns 0 or the DOS error, and most a checked form, which is the
// automatic I/O check.
#pragma once

#include <string_view>

namespace dos {

// Creates a file that must not exist yet with its whole content at once:
// the content is written beside it under a hidden temporary name and then
// linked into place, so another process sees either no file or the
// complete one. 80 when the file exists already.
int TryCreateExclusive(std::string_view dos_name, std::string_view content);

// Gives a file its whole new content at once: the content is written beside
// it under a hidden temporary name, flushed to the disk and renamed over the
// file, so that at every moment another process (or the board after a crash)
// finds either the complete old file or the complete new one. A missing file
// is created; a file its owner may not write is error 5, as for a rewrite.
int TryReplaceWhole(std::string_view dos_name, std::string_view content);
void ReplaceWhole(std::string_view dos_name, std::string_view content);

// Int 21h function 41h.
int TryErase(std::string_view dos_name);
void Erase(std::string_view dos_name);
// Int 21h function 56h; 17 across drives.
int TryRename(std::string_view from, std::string_view to);
void Rename(std::string_view from, std::string_view to);

}  // namespace dos
