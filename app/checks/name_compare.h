// The checks' comparison of names, made in place on a base's field.
//
// Inline: a check compares three fields of every user of the base, and most
// comparisons end at the lengths.
#pragma once

#include <string_view>

#include "platform/dos/ascii.h"

// True when NameCase(`field`) equals `cased_key`, a text already passed
// through NameCase, byte for byte and length included; the field is not
// copied. NameCase keeps a text's length, so fields of another length never
// match.
inline bool SameName(std::string_view field, std::string_view cased_key) {
  if (field.size() != cased_key.size()) return false;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const bool word_start = i == 0 || field[i - 1] == ' ' || field[i - 1] == '-';
    const char c = word_start ? dos::UpCase(field[i]) : dos::LowCase(field[i]);
    if (c != cased_key[i]) return false;
  }
  return true;
}
