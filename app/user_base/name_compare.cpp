/*
 * Compares a field with a name-cased key, casing one character at a time and stopping at the first
 * difference.
 */
#include "app/user_base/name_compare.h"

#include "platform/dos/ascii.h"

bool SameName(std::string_view field, std::string_view cased_key) {
  if (field.size() != cased_key.size()) return false;
  for (std::size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    // The hyphen starts a word too: "anne-marie" matches "Anne-Marie".
    const bool word_start = i == 0 || field[i - 1] == ' ' || field[i - 1] == '-';
    if (word_start) {
      c = dos::UpCase(c);
    } else {
      c = dos::LowCase(c);
    }
    if (c != cased_key[i]) return false;
  }
  return true;
}
