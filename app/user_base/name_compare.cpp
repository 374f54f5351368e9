#include "app/user_base/name_compare.h"

#include "kit/session/text_helpers.h"

bool SameName(std::string_view field, std::string_view cased_key) {
  if (field.size() != cased_key.size()) return false;
  for (std::size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    const bool word_start = i == 0 || field[i - 1] == ' ' || field[i - 1] == '-';
    if (word_start) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    } else {
      c = LowerLetter(c);
    }
    if (c != cased_key[i]) return false;
  }
  return true;
}
