#include "app/user_base/synchronet_record.h"


namespace {

constexpr std::size_t TabUserNumberField = 0;
constexpr std::size_t TabAliasField = 1;
constexpr std::size_t TabNameField = 2;
constexpr std::size_t TabAddressField = 8;
constexpr std::size_t TabPhoneField = 11;
constexpr std::size_t TabMiscField = 16;

constexpr std::size_t DatAliasOffset = 0;
constexpr std::size_t DatNameOffset = 25;
constexpr std::size_t DatAddressOffset = 246;
constexpr std::size_t DatPhoneOffset = 326;
constexpr std::size_t DatMiscOffset = 538;
constexpr std::size_t DatMiscDigits = 8;

constexpr std::uint32_t DeletedFlag = 1;

std::string_view Cut(std::string_view text, std::size_t width) {
  return text.size() > width ? text.substr(0, width) : text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// At most 8 hexadecimal digits and nothing else.
bool ParseHex(std::string_view text, std::uint32_t& value) {
  if (text.empty() || text.size() > 8) return false;
  value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return true;
}

bool IsNumber(std::string_view text, std::uint32_t expected) {
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value == expected;
}

// A user.dat field: its room, up to the first ETX (or NUL, in a slot the
// board has not filled yet).
std::string_view DatField(std::string_view record, std::size_t offset, std::size_t width) {
  std::string_view field = record.substr(offset, width);
  for (std::size_t i = 0; i < field.size(); ++i)
    if (field[i] == '\x03' || field[i] == '\0') return field.substr(0, i);
  return field;
}

}  // namespace

SynchronetRecordState ParseUserTabLine(std::string_view line, std::uint32_t user_number, SynchronetFields& fields) {
  if (line.size() != UserTabLineSize || line.back() != '\n') return SynchronetRecordState::NoUser;
  const std::string_view body = line.substr(0, UserTabLineSize - 1);
  // Only fields 0 to 16 are needed; the line is split no further. A CR, LF
  // or NUL never stands in a field: such a line is being written.
  std::string_view found[TabMiscField + 1];
  std::size_t index = 0;
  std::size_t start = 0;
  for (std::size_t i = 0;; ++i) {
    const char c = i < body.size() ? body[i] : '\t';
    if (c == '\t') {
      found[index] = body.substr(start, i - start);
      if (index == TabMiscField) break;
      if (i >= body.size()) return SynchronetRecordState::NoUser;
      ++index;
      start = i + 1;
    } else if (c == '\0' || c == '\r' || c == '\n') {
      return SynchronetRecordState::NoUser;
    }
  }

  std::uint32_t misc = 0;
  if (!ParseHex(found[TabMiscField], misc) || !IsNumber(found[TabUserNumberField], user_number))
    return SynchronetRecordState::NoUser;
  if (found[TabAliasField].empty()) return SynchronetRecordState::NoUser;
  fields.Alias = Cut(found[TabAliasField], SynchronetAliasWidth);
  fields.RealName = Cut(found[TabNameField], SynchronetNameWidth);
  fields.Address = Cut(found[TabAddressField], SynchronetAddressWidth);
  fields.Phone = Cut(found[TabPhoneField], SynchronetPhoneWidth);
  return (misc & DeletedFlag) ? SynchronetRecordState::Deleted : SynchronetRecordState::User;
}

SynchronetRecordState ParseUserDatRecord(std::string_view record, SynchronetFields& fields) {
  if (record.size() != UserDatRecordSize) return SynchronetRecordState::NoUser;
  std::uint32_t misc = 0;
  if (!ParseHex(record.substr(DatMiscOffset, DatMiscDigits), misc) ||
      DatField(record, DatMiscOffset, DatMiscDigits).size() != DatMiscDigits)
    return SynchronetRecordState::NoUser;
  fields.Alias = DatField(record, DatAliasOffset, SynchronetAliasWidth);
  if (fields.Alias.empty()) return SynchronetRecordState::NoUser;
  fields.RealName = DatField(record, DatNameOffset, SynchronetNameWidth);
  fields.Address = DatField(record, DatAddressOffset, SynchronetAddressWidth);
  fields.Phone = DatField(record, DatPhoneOffset, SynchronetPhoneWidth);
  return (misc & DeletedFlag) ? SynchronetRecordState::Deleted : SynchronetRecordState::User;
}
