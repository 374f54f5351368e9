// EXITINFO.BBS files for tests: the board's record in each of the three
// layouts, every byte set, with texts of known lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// `size` bytes, each a different value, as a board that fills every field
// would leave them; the length bytes of the texts the kit names are set to
// lengths that leave character positions beyond them (filled too), so a
// copy that takes more than the text shows.
inline std::string PatternedRecord(std::size_t size, std::uint8_t seed = 0x21) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return bytes;
}

inline void SetText(std::string& record, std::size_t offset, std::string_view text) {
  record.replace(offset, 1 + text.size(), std::string(1, static_cast<char>(text.size())) + std::string(text));
}

inline void SetWord(std::string& record, std::size_t offset, std::uint16_t value) {
  const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  record.replace(offset, 2, bytes, 2);
}

// The user texts of RA 0.04 and QuickBBS (the same offsets below 453).
inline void SetUserTexts(std::string& record) {
  SetText(record, 241, "JOHN SMITH");
  SetText(record, 277, "Springfield");
  SetText(record, 303, "SECRET");
  SetText(record, 319, "555-1234");
  SetText(record, 332, "555-5678");
  SetText(record, 345, "14:02");
  SetText(record, 351, "03-14-92");
  SetText(record, 420, "AB");
  SetText(record, 426, "XYZ");
}
