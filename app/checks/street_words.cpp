/*
 * Turns one word of an address into its short form by searching a fixed table from the top; a word
 * the table lacks passes through unchanged, so callers need no test for a miss.
 */
#include "app/checks/street_words.h"

// Long forms as the US Postal Service abbreviates them, the directions and
// the unit words; each long form appears once.
const StreetWord StreetWords[] = {
    {"street", "st"},    {"avenue", "ave"},     {"av", "ave"},       {"road", "rd"},       {"drive", "dr"},
    {"lane", "ln"},      {"boulevard", "blvd"}, {"court", "ct"},     {"place", "pl"},      {"square", "sq"},
    {"terrace", "ter"},  {"circle", "cir"},     {"highway", "hwy"},  {"parkway", "pkwy"},  {"expressway", "expy"},
    {"freeway", "fwy"},  {"trail", "trl"},      {"way", "wy"},       {"crescent", "cres"}, {"alley", "aly"},
    {"plaza", "plz"},    {"point", "pt"},       {"mount", "mt"},     {"heights", "hts"},   {"apartment", "apt"},
    {"suite", "ste"},    {"building", "bldg"},  {"floor", "fl"},     {"room", "rm"},       {"number", "no"},
    {"north", "n"},      {"south", "s"},        {"east", "e"},       {"west", "w"},        {"northeast", "ne"},
    {"northwest", "nw"}, {"southeast", "se"},   {"southwest", "sw"},
};
// The header declares the array without a bound, so its size can be worked out only here, where
// the rows are in sight.
const std::size_t StreetWordCount = sizeof(StreetWords) / sizeof(StreetWords[0]);

std::string_view ShortStreetWord(std::string_view word) {
  for (std::size_t i = 0; i < StreetWordCount; ++i)
    if (StreetWords[i].Long == word) return StreetWords[i].Short;
  // Here the result is the caller's own view, which lasts no longer than the text passed in; a
  // short form views a literal.
  return word;
}
