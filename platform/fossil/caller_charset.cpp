#include "platform/fossil/caller_charset.h"

#include "platform/dos/ascii.h"
#include "platform/dos/cp437.h"
#include "platform/dos/settings.h"

namespace fossil {

namespace {

constexpr const char* CharsetSetting = "QU_CALLER_CHARSET";

// The smallest code point each length of UTF-8 may carry (a longer form
// than needed is no UTF-8).
constexpr char32_t LeastOfLength[] = {0, 0, 0x80, 0x800, 0x10000};

}  // namespace

std::optional<CallerCharset> ParseCallerCharset(std::string_view value) {
  if (value.empty() || dos::SameIgnoringCase(value, "cp437")) return CallerCharset::Cp437;
  if (dos::SameIgnoringCase(value, "utf8") || dos::SameIgnoringCase(value, "utf-8")) return CallerCharset::Utf8;
  return std::nullopt;
}

CallerCharset CallerCharsetSetting() {
  return ParseCallerCharset(dos::SettingValue(CharsetSetting)).value_or(CallerCharset::Cp437);
}

void EncodeForCaller(CallerCharset charset, std::uint8_t byte, std::string& out) {
  if (charset == CallerCharset::Cp437 || byte < 0x80) {
    out += static_cast<char>(byte);
    return;
  }
  cp437::AppendGlyph(out, byte);
}

void CallerInput::Finish(std::string& out) {
  const bool whole = code_point_ >= LeastOfLength[length_] && code_point_ <= 0x10FFFF &&
                     !(code_point_ >= 0xD800 && code_point_ <= 0xDFFF);
  const int byte = whole ? cp437::FromUnicode(code_point_) : -1;
  // Only a character of the upper half: a typed symbol such as U+263A (01h
  // on the screen) never becomes a control byte.
  out += byte >= 0x80 ? static_cast<char>(byte) : '?';
}

void CallerInput::Decode(std::string_view input, std::string& out) {
  if (charset_ == CallerCharset::Cp437) {
    out += input;
    return;
  }
  for (const char c : input) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (needed_ > 0 && (byte & 0xC0) == 0x80) {
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      if (--needed_ == 0) Finish(out);
      continue;
    }
    // A character cut short by anything but its continuation.
    if (needed_ > 0) {
      out += '?';
      needed_ = 0;
    }
    if (byte < 0x80) {
      out += c;
    } else if (byte >= 0xC2 && byte <= 0xF4) {
      length_ = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      needed_ = length_ - 1;
      code_point_ = byte & (0x7F >> length_);
    } else {
      out += '?';  // a stray continuation, or a byte UTF-8 never has
    }
  }
}

}  // namespace fossil
