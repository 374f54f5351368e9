/*
 * Converts a database text to the bytes the door works with, choosing by charset between a
 * character-by-character conversion and a plain cut, both under one length limit.
 */
#include "app/user_base/database_text.h"

#include <cstdint>

#include "platform/dos/cp437.h"
#include "platform/dos/unicode_text.h"

namespace {

constexpr std::size_t MaxTextLength = 255;

}  // namespace

std::string Cp437FromDatabase(std::string_view text) {
  std::string out;
  // Each pass adds exactly one byte, so the limit can never split a character.
  for (std::size_t i = 0; i < text.size() && out.size() < MaxTextLength;) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char32_t code_point = 0;
    const std::size_t length = byte < 0x80 ? 0 : dos::DecodeUtf8At(text, i, code_point);
    // Zero means ASCII or no valid UTF-8: the byte is kept and the scan moves on by one. The valid
    // pair C3h A9h becomes the single byte 82h.
    if (length == 0) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    const int cell = cp437::FromUnicode(code_point);
    out += cell < 0 ? '?' : static_cast<char>(cell);
    i += length;
  }
  return out;
}

std::string DatabaseText(std::string_view text, dos::TextCharset charset) {
  if (charset == dos::TextCharset::Cp437) return Cp437FromDatabase(text);
  return std::string(dos::CutAtCharacter(text, MaxTextLength, charset));
}
