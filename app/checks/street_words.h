// The usual street words and their short forms, taken as one when
// addresses are compared: "12 Elm Street" and "12 elm st." are one address.
#pragma once

#include <string_view>

struct StreetWord {
  std::string_view Long;   // in small letters: "street"
  std::string_view Short;  // "st"
};

// The table, in data: every long form and the short form it stands for.
extern const StreetWord StreetWords[];
extern const std::size_t StreetWordCount;

// The short form of a word in small letters, or the word itself when it is
// none of the table's long forms.
std::string_view ShortStreetWord(std::string_view word);
