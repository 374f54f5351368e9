/*
 * Builds the kit's fixed-capacity texts from any string view and turns numbers to and from decimal
 * text. Nothing here keeps state or reports an error: results too long are cut to their capacity,
 * and a malformed number reads as 0.
 */
#include "kit/common/text.h"

#include "platform/dos/ascii.h"
#include "platform/dos/unicode_text.h"

Text255 NameCase(std::string_view text) {
  Text255 out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The character before is already converted, but a blank or hyphen has no case, so "ANN-MARIE
    // o'neil" gives "Ann-Marie O'neil".
    if (i == 0 || out[i - 1] == ' ' || out[i - 1] == '-') {
      out[i] = dos::UpCase(out[i]);
    } else {
      out[i] = dos::LowCase(out[i]);
    }
  }
  return out;
}

Text35 NameText(std::string_view name) {
  if (name.size() > Text35::Capacity && dos::IsUtf8(name))
    name = dos::CutAtCharacter(name, Text35::Capacity, dos::TextCharset::Utf8);
  return Text35(name);
}

Text255 UpperText(std::string_view text) {
  Text255 out = text;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = dos::UpCase(out[i]);
  return out;
}

Text255 TrimLeading(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  // Trimmed before the cut to 255, so leading blanks use up none of the room.
  return text.substr(start);
}

Text255 TrimTrailing(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

Text255 NumberText(std::int32_t value) {
  char digits[12];
  // Negated as unsigned, since -2147483648 has no positive int32 counterpart.
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  Text255 out;
  if (value < 0) out += '-';
  while (n > 0) out += digits[--n];
  return out;
}

std::int16_t NumberValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return 0;
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    // Overflow wraps modulo 2^32, which leaves the low 16 bits right.
    value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
  }
  if (negative) value = 0u - value;
  // "40000" gives -25536, and "-1" gives 0xFFFF, which is -1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}
