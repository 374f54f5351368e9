#include "app/user_base/database_text.h"

#include <cstdint>

#include "platform/dos/cp437.h"

namespace {

constexpr std::size_t MaxTextLength = 255;

// The length of the UTF-8 sequence at `i` and its code point; 0 when the
// bytes there are no well-formed sequence.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& code_point) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = value << 6 | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  code_point = value;
  return length;
}

}  // namespace

std::string Cp437FromDatabase(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && out.size() < MaxTextLength;) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char32_t code_point = 0;
    const std::size_t length = byte < 0x80 ? 0 : DecodeUtf8(text, i, code_point);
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
