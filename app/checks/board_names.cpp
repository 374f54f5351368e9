/*
 * Brings names into forms that can be compared. DropNameKey chains the sanitiser, the squeezing of
 * blanks and the folding, while SameFoldedName tests a raw field against a key already folded and
 * folds the field only when it holds a byte beyond ASCII.
 */
#include "app/checks/board_names.h"

namespace {

constexpr std::string_view EnigmaDroppedBytes = "\"?*:/\\<>|";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

dos::TextCharset DefaultCharsetOf(UserBaseFormat format) {
  switch (format) {
    case UserBaseFormat::Envy:
    case UserBaseFormat::Enigma:
      return dos::TextCharset::Utf8;
    case UserBaseFormat::UserLst:
    case UserBaseFormat::Synchronet:
    case UserBaseFormat::Wwiv:
      break;
  }
  return dos::TextCharset::Cp437;
}

std::string EnigmaSanitisedName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed, and would be
    // dropped as control bytes.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
    if (EnigmaDroppedBytes.find(c) != std::string_view::npos) continue;
    out += c;
  }
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string SingleBlanks(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  bool blank = false;
  for (const char c : name) {
    if (IsBlank(c)) {
      // A blank is only noted here and written before the next other character, so " a  b " gives
      // "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::string DropNameKey(std::string_view name, UserBaseFormat format, dos::TextCharset charset) {
  // Sanitising comes first because a dropped character can leave two blanks together: "A / B"
  // becomes "A  B", then "A B".
  const std::string changed = format == UserBaseFormat::Enigma ? EnigmaSanitisedName(name) : std::string(name);
  return dos::FoldedName(SingleBlanks(changed), charset);
}

bool SameFoldedName(std::string_view field, dos::TextCharset charset, std::string_view folded_key) {
  bool ascii = field.size() == folded_key.size();
  for (std::size_t i = 0; ascii && i < field.size(); ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    if (byte >= 0x80) {
      ascii = false;
      break;
    }
    const char small = (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + 0x20) : static_cast<char>(byte);
    // Only the field's byte is lowered, so the key must be folded already: "Bob" matches "bob",
    // not "Bob".
    if (small != folded_key[i]) return false;
  }
  if (ascii) return true;
  // Of another length, or with a letter beyond ASCII: folded whole.
  for (const char c : field)
    if (static_cast<unsigned char>(c) >= 0x80) return dos::FoldedName(field, charset) == folded_key;
  return false;
}
