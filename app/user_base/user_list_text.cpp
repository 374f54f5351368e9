/*
 * Writes field bytes as escaped printable text and reads such lines back. SplitFields() works in
 * two passes, first cutting at the bars with the escapes still in place, then trimming and
 * unescaping each piece; undoing the escapes first would make an escaped bar look like a
 * separator.
 */
#include "app/user_base/user_list_text.h"

#include <cerrno>
#include <cstdlib>

#include "platform/dos/ascii.h"

namespace user_list_text {

std::string Escape(std::string_view bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    bool edge_blank = c == ' ' && (i == 0 || i + 1 == bytes.size());
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '|') {
      out += "\\|";
    } else if (c < 0x20 || c >= 0x7F || edge_blank) {
      out += "\\x";
      // The high half comes first: byte 81h becomes \x81.
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool SplitFields(std::string_view line, std::vector<std::string>& fields, std::string& error) {
  std::vector<std::string_view> raw;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A backslash takes the next character with it, so a\|b stays one field while a\\|b is cut at
    // the bar.
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
    } else if (line[i] == '|') {
      raw.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  raw.push_back(line.substr(start));

  fields.clear();
  for (std::string_view r : raw) {
    r = dos::WithoutBlanksAround(r);
    std::string value;
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (r[i] != '\\') {
        value += r[i];
        continue;
      }
      // Trimming can lead here too: a field ending in a backslash and a blank has already lost the
      // blank.
      if (i + 1 >= r.size()) {
        error = "a backslash ends the field";
        return false;
      }
      char next = r[++i];
      if (next == '\\' || next == '|') {
        value += next;
      } else if (next == 'x' && i + 2 < r.size() && dos::HexDigitValue(r[i + 1]) >= 0 &&
                 dos::HexDigitValue(r[i + 2]) >= 0) {
        value += static_cast<char>(dos::HexDigitValue(r[i + 1]) * 16 + dos::HexDigitValue(r[i + 2]));
        i += 2;
      } else {
        error = "unknown escape \\" + std::string(1, next) + " (use \\\\, \\| or \\xNN)";
        return false;
      }
    }
    fields.push_back(std::move(value));
  }
  return true;
}

bool ParseUserNumber(const std::string& text, std::int16_t& number) {
  // strtol would turn an empty text into 0 without an error, so it is refused here.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // The end test refuses 12a, and the range test 40000, which would wrap to -25536 in 16 bits.
  if (errno != 0 || *end != '\0' || value < -32768 || value > 32767) return false;
  number = static_cast<std::int16_t>(value);
  return true;
}

}  // namespace user_list_text
