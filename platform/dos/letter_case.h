// The case of letters as the DOS runtime knows it: only "a" to "z" and "A"
// to "Z" have a case; every other byte (the code page's accented letters
// too) stays as it is.
#pragma once

namespace dos {

constexpr char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace dos
