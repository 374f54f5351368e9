#include "app/user_base/synchronet_record.h"

#include <bit>
#include <cstring>

#include "platform/dos/ascii.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t TabUserNumberField = 0;
constexpr std::size_t TabAliasField = 1;
constexpr std::size_t TabNameField = 2;
constexpr std::size_t TabIpField = 5;
constexpr std::size_t TabEmailField = 7;
constexpr std::size_t TabAddressField = 8;
constexpr std::size_t TabPhoneField = 11;
constexpr std::size_t TabMiscField = 16;

constexpr std::size_t DatAliasOffset = 0;
constexpr std::size_t DatNameOffset = 25;
constexpr std::size_t DatEmailOffset = 184;
constexpr std::size_t DatAddressOffset = 246;
constexpr std::size_t DatPhoneOffset = 326;
constexpr std::size_t DatMiscOffset = 538;
constexpr std::size_t DatMiscDigits = 8;

constexpr std::uint32_t DeletedFlag = 1;

std::string_view Cut(std::string_view text, std::size_t width) {
  return text.size() > width ? text.substr(0, width) : text;
}

// At most 8 hexadecimal digits and nothing else.
bool ParseHex(std::string_view text, std::uint32_t& value) {
  if (text.empty() || text.size() > 8) return false;
  value = 0;
  for (char c : text) {
    const int digit = dos::HexDigitValue(c);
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

// Where fields 0 to 16 of a line end: `At[i]` is the offset of the tab (or
// of the body's end) after field i; field i starts after field i - 1's.
struct FieldEnds {
  std::uint16_t At[TabMiscField + 1];
};

// The split looks at 16 bytes at a time (8 without SSE2): which of them are tabs, and which
// are bytes that never stand in a field (NUL, CR, LF), one bit per byte.
struct ByteMasks {
  std::uint32_t Tabs;
  std::uint32_t Bad;
};

#if defined(__SSE2__)
constexpr std::size_t ChunkSize = 16;

inline ByteMasks Classify(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i bad = _mm_or_si128(
      _mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
  return ByteMasks{static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')))),
                   static_cast<std::uint32_t>(_mm_movemask_epi8(bad))};
}
#else
constexpr std::size_t ChunkSize = 8;

inline ByteMasks Classify(const char* p) {
  ByteMasks masks{0, 0};
  for (std::size_t i = 0; i < ChunkSize; ++i) {
    const char c = p[i];
    masks.Tabs |= static_cast<std::uint32_t>(c == '\t') << i;
    masks.Bad |= static_cast<std::uint32_t>(c == '\0' || c == '\r' || c == '\n') << i;
  }
  return masks;
}
#endif

// Splits `body` into fields 0 to 16 and no further, in one pass over the
// bytes. False when a CR, LF or NUL stands among those fields (the line is
// being written) or the line has fewer fields.
bool SplitFields(std::string_view body, FieldEnds& ends) {
  const std::size_t size = body.size();
  std::size_t index = 0;
  char tail[ChunkSize];
  for (std::size_t pos = 0; pos < size; pos += ChunkSize) {
    const std::size_t n = size - pos < ChunkSize ? size - pos : ChunkSize;
    const char* chunk = body.data() + pos;
    if (n < ChunkSize) {
      // The last bytes, padded with what is neither a tab nor bad.
      std::memset(tail, ' ', ChunkSize);
      std::memcpy(tail, chunk, n);
      chunk = tail;
    }
    ByteMasks masks = Classify(chunk);
    while (masks.Tabs | masks.Bad) {
      const int bit = std::countr_zero(masks.Tabs | masks.Bad);
      if (masks.Bad & (1u << bit)) return false;
      ends.At[index] = static_cast<std::uint16_t>(pos + static_cast<std::size_t>(bit));
      if (index == TabMiscField) return true;
      ++index;
      masks.Tabs &= masks.Tabs - 1;
    }
  }
  if (index != TabMiscField) return false;
  ends.At[index] = static_cast<std::uint16_t>(size);
  return true;
}

std::string_view Field(std::string_view body, const FieldEnds& ends, std::size_t index) {
  const std::size_t start = index == 0 ? 0 : ends.At[index - 1] + 1u;
  return body.substr(start, ends.At[index] - start);
}

}  // namespace

SynchronetRecordState ParseUserTabLine(std::string_view line, std::uint32_t user_number, BaseUser& fields) {
  if (line.size() != UserTabLineSize || line.back() != '\n') return SynchronetRecordState::NoUser;
  const std::string_view body = line.substr(0, UserTabLineSize - 1);
  FieldEnds ends;  // filled by the split, field by field
  if (!SplitFields(body, ends)) return SynchronetRecordState::NoUser;

  std::uint32_t misc = 0;
  if (!ParseHex(Field(body, ends, TabMiscField), misc) || !IsNumber(Field(body, ends, TabUserNumberField), user_number))
    return SynchronetRecordState::NoUser;
  if (Field(body, ends, TabAliasField).empty()) return SynchronetRecordState::NoUser;
  fields.Name = Cut(Field(body, ends, TabAliasField), SynchronetAliasWidth);
  fields.RealName = Cut(Field(body, ends, TabNameField), SynchronetNameWidth);
  fields.Address = Cut(Field(body, ends, TabAddressField), SynchronetAddressWidth);
  fields.Phone = Cut(Field(body, ends, TabPhoneField), SynchronetPhoneWidth);
  fields.Ip = Cut(Field(body, ends, TabIpField), SynchronetIpWidth);
  fields.Email = Cut(Field(body, ends, TabEmailField), SynchronetEmailWidth);
  return (misc & DeletedFlag) ? SynchronetRecordState::Deleted : SynchronetRecordState::User;
}

SynchronetRecordState ParseUserDatRecord(std::string_view record, BaseUser& fields) {
  if (record.size() != UserDatRecordSize) return SynchronetRecordState::NoUser;
  std::uint32_t misc = 0;
  if (!ParseHex(record.substr(DatMiscOffset, DatMiscDigits), misc) ||
      DatField(record, DatMiscOffset, DatMiscDigits).size() != DatMiscDigits)
    return SynchronetRecordState::NoUser;
  fields.Name = DatField(record, DatAliasOffset, SynchronetAliasWidth);
  if (fields.Name.empty()) return SynchronetRecordState::NoUser;
  fields.RealName = DatField(record, DatNameOffset, SynchronetNameWidth);
  fields.Address = DatField(record, DatAddressOffset, SynchronetAddressWidth);
  fields.Phone = DatField(record, DatPhoneOffset, SynchronetPhoneWidth);
  fields.Email = DatField(record, DatEmailOffset, SynchronetEmailWidth);
  return (misc & DeletedFlag) ? SynchronetRecordState::Deleted : SynchronetRecordState::User;
}
