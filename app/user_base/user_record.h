// The record of the board's user list "user.lst": 585 bytes per user, one
// after the other, nothing before the first and nothing after the last.
//
// This is the one description of the layout: the checks, the userlist tool,
// the tests' list builders and the benchmark read and write records through
// the fields below, so a field that moves moves here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr std::size_t UserRecordSize = 585;

enum class UserFieldKind {
  Text,    // a length byte, then that many characters of code page 437
  Number,  // a 16-bit signed integer, low byte first
};

struct UserRecordField {
  std::string_view Label;  // the field in words, as the userlist tool names it
  std::size_t Offset;
  std::size_t Room;  // in bytes, the length byte of a text included
  UserFieldKind Kind;

  constexpr std::size_t End() const { return Offset + Room; }
  // The most characters a text field holds.
  constexpr std::size_t MaxLength() const { return Room - 1; }
};

namespace user_record {

inline constexpr UserRecordField Name{"name", 0, 37, UserFieldKind::Text};
inline constexpr UserRecordField RealName{"real name", 37, 37, UserFieldKind::Text};
inline constexpr UserRecordField Address{"address", 74, 145, UserFieldKind::Text};
inline constexpr UserRecordField Phone{"phone", 219, 245, UserFieldKind::Text};
inline constexpr UserRecordField UserNumber{"user number", 464, 2, UserFieldKind::Number};

// Every field, in the order they lie in the record, and the text fields alone.
inline constexpr UserRecordField Fields[] = {Name, RealName, Address, Phone, UserNumber};
inline constexpr UserRecordField TextFields[] = {Name, RealName, Address, Phone};

// From the end of the last field to the end of the record: bytes the door
// does not interpret.
inline constexpr std::size_t UnusedOffset = UserNumber.End();

constexpr bool FieldsFollowOneAnother() {
  std::size_t next = 0;
  for (const UserRecordField& field : Fields) {
    if (field.Offset != next || field.Room < 2) return false;
    if (field.Kind == UserFieldKind::Number && field.Room != 2) return false;
    next = field.End();
  }
  return next == UnusedOffset && UnusedOffset <= UserRecordSize;
}
static_assert(FieldsFollowOneAnother(), "the fields tile the record from its first byte, without overlap");

// The length of a text field as it is used: a length byte that runs past
// the field's room is taken as the room, so nothing beyond the field is read.
constexpr std::size_t FieldLength(const unsigned char* record, const UserRecordField& field) {
  const std::size_t length = record[field.Offset];
  return length > field.MaxLength() ? field.MaxLength() : length;
}

// The characters of a text field, within its room.
inline std::string_view FieldText(const unsigned char* record, const UserRecordField& field) {
  return std::string_view(reinterpret_cast<const char*>(record + field.Offset + 1), FieldLength(record, field));
}

// Writes a text field: its length byte and characters. A text longer than the
// field holds is cut at the room; the bytes after the text are left as they are.
inline void PutFieldText(unsigned char* record, const UserRecordField& field, std::string_view text) {
  if (text.size() > field.MaxLength()) text = text.substr(0, field.MaxLength());
  record[field.Offset] = static_cast<unsigned char>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) record[field.Offset + 1 + i] = static_cast<unsigned char>(text[i]);
}

constexpr std::int16_t FieldNumber(const unsigned char* record, const UserRecordField& field = UserNumber) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(record[field.Offset]) |
                                   static_cast<std::uint16_t>(record[field.Offset + 1] << 8));
}

inline void PutFieldNumber(unsigned char* record, std::int16_t number, const UserRecordField& field = UserNumber) {
  const auto value = static_cast<std::uint16_t>(number);
  record[field.Offset] = static_cast<unsigned char>(value & 0xFF);
  record[field.Offset + 1] = static_cast<unsigned char>(value >> 8);
}

}  // namespace user_record
