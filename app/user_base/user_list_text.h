// The text form of a user list, which `userlist make` reads and `userlist
// list` and `show` write: one user a line, "number|name|real name|address|
// phone", blanks around a field dropped; inside a field "\|" is a bar, "\\"
// a backslash and "\xNN" the byte NN (code page 437), so any bytes a field
// holds, control bytes and blanks at either end among them, are written in
// printable ASCII and read back the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace user_list_text {

// Printable ASCII stays; everything else, and a blank at either end (which
// the reading would drop), becomes \xNN; a bar and a backslash are escaped.
std::string Escape(std::string_view bytes);

// Splits a line at the bars that are not escaped and undoes the escapes of
// each field. Blanks around a field are dropped before the escapes are
// undone, so "\x20" keeps a blank. False with `error` set on a bad escape.
bool SplitFields(std::string_view line, std::vector<std::string>& fields, std::string& error);

// A user number from -32768 to 32767, in decimal.
bool ParseUserNumber(const std::string& text, std::int16_t& number);

}  // namespace user_list_text
