/*
 * Converts text between UTF-8 and code page 437, changes letter case and builds folded names for
 * comparison. Code that walks UTF-8 steps by DecodeUtf8At, whose 0 means a malformed byte: each
 * caller then decides what becomes of that one byte and moves on by one. SmallLetter works from
 * the two tables and a few single cases; CapitalLetter searches the same tables backwards and
 * confirms a find through SmallLetter, so a changed row alters both directions. Nothing here keeps
 * state between calls.
 */
#include "platform/dos/unicode_text.h"

#include <cstdint>

#include "platform/dos/cp437.h"

namespace dos {

namespace {

// A byte that is no UTF-8 stands for itself among the folded code points,
// in a range no character of a name uses (the low surrogates).
constexpr char32_t NotUtf8Base = 0xDC00;

// Capitals whose small letter is the next code point, from `first` to `last`
// in steps of two.
struct PairedRange {
  char32_t First;
  char32_t Last;
};
// SmallLetter counts the steps of two from First, so a range has to start on a capital and break
// where capitals change between odd and even: 0x0139 to 0x0147 are odd, 0x014A to 0x0176 even.
constexpr PairedRange PairedCapitals[] = {
    {0x0100, 0x012E}, {0x0132, 0x0136}, {0x0139, 0x0147}, {0x014A, 0x0176}, {0x0179, 0x017D}, {0x0182, 0x0184},
    {0x0187, 0x0187}, {0x018B, 0x018B}, {0x0191, 0x0191}, {0x0198, 0x0198}, {0x01A0, 0x01A4}, {0x01A7, 0x01A7},
    {0x01AC, 0x01AC}, {0x01AF, 0x01AF}, {0x01B3, 0x01B5}, {0x01B8, 0x01B8}, {0x01BC, 0x01BC}, {0x01CD, 0x01DB},
    {0x01DE, 0x01EE}, {0x01F4, 0x01F4}, {0x01F8, 0x021E}, {0x0222, 0x0232}, {0x0246, 0x024E}, {0x0370, 0x0372},
    {0x0376, 0x0376}, {0x03D8, 0x03EE}, {0x0460, 0x0480}, {0x048A, 0x04BE}, {0x04C1, 0x04CD}, {0x04D0, 0x052E},
    {0x1E00, 0x1E94}, {0x1EA0, 0x1EFE},
};

// Capitals whose small letter lies a fixed distance on.
struct ShiftedRange {
  char32_t First;
  char32_t Last;
  // Added to the capital, and negative where the small letters come first: 0x1F08 - 8 = 0x1F00.
  std::int32_t Distance;
};
constexpr ShiftedRange ShiftedCapitals[] = {
    {0x0041, 0x005A, 0x20}, {0x00C0, 0x00D6, 0x20}, {0x00D8, 0x00DE, 0x20}, {0x0388, 0x038A, 37},
    {0x0391, 0x03A1, 0x20}, {0x03A3, 0x03AB, 0x20}, {0x0400, 0x040F, 0x50}, {0x0410, 0x042F, 0x20},
    {0x0531, 0x0556, 0x30}, {0x10A0, 0x10C5, 7264}, {0x1F08, 0x1F0F, -8},   {0x1F18, 0x1F1D, -8},
    {0x1F28, 0x1F2F, -8},   {0x1F38, 0x1F3F, -8},   {0x1F48, 0x1F4D, -8},   {0x1F68, 0x1F6F, -8},
    {0xFF21, 0xFF3A, 0x20}, {0x24B6, 0x24CF, 26},
};

void AppendFolded(std::string& out, char32_t code_point) { cp437::AppendUtf8(out, SmallLetter(code_point)); }

}  // namespace

// Needs i < text.size(). Returns the bytes used, 1 to 4, or 0 with `code_point` left as it was. C3
// A9 gives 0x03 from the lead, then 0x03 << 6 | 0x29 = 0xE9, length 2.
std::size_t DecodeUtf8At(std::string_view text, std::size_t i, char32_t& code_point) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t value = 0;
  // C0 and C1 could only begin overlong forms, so starting at C2 spares two-byte characters the
  // later overlong test.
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

bool IsUtf8(std::string_view text) {
  char32_t code_point = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = DecodeUtf8At(text, i, code_point);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// Anything without a small letter in the tables or the switch comes back unchanged, small letters
// included.
char32_t SmallLetter(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
  for (const ShiftedRange& range : ShiftedCapitals)
    if (c >= range.First && c <= range.Last)
      return static_cast<char32_t>(static_cast<std::int32_t>(c) + range.Distance);
  for (const PairedRange& range : PairedCapitals)
    if (c >= range.First && c <= range.Last && (c - range.First) % 2 == 0) return c + 1;
  switch (c) {
    case 0x0130:  // I with a dot above
      return 'i';
    case 0x0178:  // Y with diaeresis
      return 0x00FF;
    case 0x0386:
      return 0x03AC;
    case 0x038C:
      return 0x03CC;
    case 0x038E:
    case 0x038F:
      return c + 63;
    case 0x03C2:  // the final sigma is a sigma
      return 0x03C3;
    case 0x1E9E:  // capital sharp s
      return 0x00DF;
    default:
      return c;
  }
}

char32_t CapitalLetter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
  switch (c) {
    case 0x00DF:  // sharp s: no word of a name starts with it
      return c;
    case 0x00FF:
      return 0x0178;
    case 0x03C2:  // the final sigma
      return 0x03A3;
    default:
      break;
  }
  // The capital whose small letter this is, tried from each table; a small
  // letter lying in two ranges is the capital's whose SmallLetter gives it.
  const auto capital_of = [c](char32_t candidate) { return candidate != c && SmallLetter(candidate) == c; };
  // For 0x0451, the distance 0x50 gives 0x0401, which lies in its range and whose small letter is
  // 0x0451 again.
  for (const ShiftedRange& range : ShiftedCapitals) {
    const auto candidate = static_cast<char32_t>(static_cast<std::int32_t>(c) - range.Distance);
    if (candidate >= range.First && candidate <= range.Last && capital_of(candidate)) return candidate;
  }
  // The small letter of Last lies one past the range, hence Last + 1. The check through
  // SmallLetter also keeps capitals as they are: for 0x0102 the candidate 0x0101 is no capital and
  // is refused.
  for (const PairedRange& range : PairedCapitals)
    if (c > range.First && c <= range.Last + 1 && capital_of(c - 1)) return c - 1;
  for (const char32_t capital : {char32_t{0x0386}, char32_t{0x038C}, char32_t{0x038E}, char32_t{0x038F}})
    if (capital_of(capital)) return capital;
  return c;
}

// Only a space or a hyphen starts a new word, so "O'BRIEN" becomes "O'brien". Looking at single
// bytes is enough, as no byte of a longer UTF-8 character is below 0x80.
std::string NameCaseUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto at_word_end = [text](std::size_t next) {
    return next == text.size() || text[next] == ' ' || text[next] == '-';
  };
  for (std::size_t i = 0; i < text.size();) {
    const bool word_start = i == 0 || text[i - 1] == ' ' || text[i - 1] == '-';
    char32_t code_point = 0;
    const std::size_t length = DecodeUtf8At(text, i, code_point);
    if (length == 0) {
      out += text[i];
      ++i;
      continue;
    }
    char32_t cased = code_point;
    if (word_start) {
      cased = CapitalLetter(code_point);
    } else if (code_point == 0x03A3 && at_word_end(i + length)) {
      cased = 0x03C2;
    } else if (code_point != 0x03C2) {
      // A final sigma already in the text is passed over, since SmallLetter would make it an
      // ordinary one.
      cased = SmallLetter(code_point);
    }
    cp437::AppendUtf8(out, cased);
    i += length;
  }
  return out;
}

// The result is built from Unicode code points for either charset, so one name folds alike in
// both: 80h in code page 437 and C3 87 in UTF-8 both become U+00E7.
std::string FoldedName(std::string_view text, TextCharset charset) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += static_cast<char>((byte >= 'A' && byte <= 'Z') ? byte + 0x20 : byte);
      ++i;
      continue;
    }
    if (charset == TextCharset::Cp437) {
      AppendFolded(out, cp437::ToUnicode(byte));
      ++i;
      continue;
    }
    char32_t code_point = 0;
    const std::size_t length = DecodeUtf8At(text, i, code_point);
    if (length == 0) {
      // DecodeUtf8At refuses surrogates, so no decoded character can fold to the same code point
      // as a stray byte.
      cp437::AppendUtf8(out, NotUtf8Base + byte);
      ++i;
      continue;
    }
    AppendFolded(out, code_point);
    i += length;
  }
  return out;
}

std::string Cp437FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code_point = 0;
    const std::size_t length = DecodeUtf8At(utf8, i, code_point);
    if (length == 0) {
      out += '?';
      ++i;
      continue;
    }
    if (code_point < 0x80) {
      out += static_cast<char>(code_point);
    } else {
      const int byte = cp437::FromUnicode(code_point);
      out += byte >= 0x80 ? static_cast<char>(byte) : '?';
    }
    i += length;
  }
  return out;
}

std::string TextIn(std::string_view text, TextCharset from, TextCharset to) {
  if (from == to) return std::string(text);
  if (to == TextCharset::Cp437) return Cp437FromUtf8(text);
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else {
      cp437::AppendGlyph(out, static_cast<std::uint8_t>(c));
    }
  }
  return out;
}

// The view returned shares the caller's storage. text[bytes] is the first byte left out; while it
// is a continuation byte the cut moves back. With 61 C3 A9 and a limit of 2, A9 moves the cut to
// 1, leaving only 61.
std::string_view CutAtCharacter(std::string_view text, std::size_t bytes, TextCharset charset) {
  if (text.size() <= bytes) return text;
  if (charset == TextCharset::Utf8) {
    // Back over the continuation bytes of a character cut in two.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  }
  return text.substr(0, bytes);
}

}  // namespace dos
