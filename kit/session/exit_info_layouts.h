// The three EXITINFO.BBS layouts as data: RemoteAccess 1.xx (1493 bytes, the
// one the kit works with), RemoteAccess 0.04 (476 bytes) and QuickBBS 2.75
// (644 bytes). Every EXITINFO offset the kit uses comes from these tables.
//
// All numbers are little-endian. A text of at most n takes n + 1 bytes: a
// length byte and n character positions. Fields the kit does not interpret
// are named by where they lie; their meaning is the board's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "kit/session/session_state.h"

enum class FieldKind : std::uint8_t {
  Run,    // bytes copied as they stand
  Bytes,  // a group of single bytes
  Byte,
  Number16,
  Number32,
  Numbers16,  // a row of 16-bit numbers
  Text,       // length byte and width - 1 character positions
};

struct ExitInfoField {
  std::string_view name;
  std::size_t offset;
  std::size_t width;
  FieldKind kind;
};

// A field of an older layout and where it lies in the RA 1.xx layout.
struct CarriedField {
  ExitInfoField field;    // in the older layout
  std::size_t ra_offset;  // in the RA 1.xx layout
  bool carried_back;      // also copied back when the kit converts back
};

// An older layout: its record size and the fields the conversions carry.
// What the table does not list is not copied.
struct ExitInfoLayout {
  std::string_view name;
  std::size_t size;
  std::span<const CarriedField> fields;
};

constexpr std::size_t Ra004Size = 476;
constexpr std::size_t QbbsSize = 644;

extern const ExitInfoLayout Ra004Layout;
extern const ExitInfoLayout QbbsLayout;

// The RA 1.xx layout (ExitInfoRecord), as far as the kit touches it.
namespace ra1xx {
inline constexpr std::size_t Size = ExitInfoSize;

inline constexpr ExitInfoField BaudRate{"BaudRate", 0, 2, FieldKind::Number16};
inline constexpr ExitInfoField SystemInfo{"SystemInfo", 2, 168, FieldKind::Run};
inline constexpr ExitInfoField TotalCalls{"TotalCalls", 2, 4, FieldKind::Number32};  // first of SystemInfo
inline constexpr ExitInfoField TimeLogInfo{"TimeLogInfo", 170, 71, FieldKind::Run};
inline constexpr ExitInfoField Name{"Name", 241, 36, FieldKind::Text};
inline constexpr ExitInfoField Location{"Location", 277, 26, FieldKind::Text};
inline constexpr ExitInfoField Password{"Password", 303, 16, FieldKind::Text};
inline constexpr ExitInfoField DataPhone{"DataPhone", 319, 13, FieldKind::Text};
inline constexpr ExitInfoField VoicePhone{"VoicePhone", 332, 13, FieldKind::Text};
inline constexpr ExitInfoField LastTime{"LastTime", 345, 6, FieldKind::Text};
inline constexpr ExitInfoField LastDate{"LastDate", 351, 9, FieldKind::Text};
inline constexpr ExitInfoField Attribute{"Attribute", 360, 1, FieldKind::Byte};
inline constexpr ExitInfoField Flags{"Flags", 361, 4, FieldKind::Bytes};  // flag sets A, B, C, D
inline constexpr ExitInfoField Counters{"Counters", 365, 26, FieldKind::Numbers16};
// The thirteen numbers of Counters.
inline constexpr ExitInfoField Credit{"Credit", 365, 2, FieldKind::Number16};
inline constexpr ExitInfoField Pending{"Pending", 367, 2, FieldKind::Number16};
inline constexpr ExitInfoField MessagesPosted{"MessagesPosted", 369, 2, FieldKind::Number16};
inline constexpr ExitInfoField LastRead{"LastRead", 371, 2, FieldKind::Number16};
inline constexpr ExitInfoField Security{"Security", 373, 2, FieldKind::Number16};
inline constexpr ExitInfoField Calls{"Calls", 375, 2, FieldKind::Number16};
inline constexpr ExitInfoField Uploads{"Uploads", 377, 2, FieldKind::Number16};
inline constexpr ExitInfoField Downloads{"Downloads", 379, 2, FieldKind::Number16};
inline constexpr ExitInfoField UploadsK{"UploadsK", 381, 2, FieldKind::Number16};
inline constexpr ExitInfoField DownloadsK{"DownloadsK", 383, 2, FieldKind::Number16};
inline constexpr ExitInfoField TodayK{"TodayK", 385, 2, FieldKind::Number16};
inline constexpr ExitInfoField MinutesToday{"MinutesToday", 387, 2, FieldKind::Number16};  // signed
inline constexpr ExitInfoField ScreenLength{"ScreenLength", 389, 2, FieldKind::Number16};
inline constexpr ExitInfoField Bytes391{"Bytes391", 391, 8, FieldKind::Bytes};
inline constexpr ExitInfoField Attribute2{"Attribute2", 392, 1, FieldKind::Byte};  // within Bytes391
inline constexpr ExitInfoField Byte399{"Byte399", 399, 1, FieldKind::Byte};
inline constexpr ExitInfoField Bytes400{"Bytes400", 400, 6, FieldKind::Bytes};
inline constexpr ExitInfoField Bytes406{"Bytes406", 406, 3, FieldKind::Bytes};
inline constexpr ExitInfoField Bytes409{"Bytes409", 409, 9, FieldKind::Bytes};
inline constexpr ExitInfoField Byte418{"Byte418", 418, 1, FieldKind::Byte};
inline constexpr ExitInfoField Byte419{"Byte419", 419, 1, FieldKind::Byte};
inline constexpr ExitInfoField Text420{"Text420", 420, 6, FieldKind::Text};
inline constexpr ExitInfoField Text426{"Text426", 426, 9, FieldKind::Text};
inline constexpr ExitInfoField Number435{"Number435", 435, 2, FieldKind::Number16};
inline constexpr ExitInfoField Number437{"Number437", 437, 4, FieldKind::Number32};
inline constexpr ExitInfoField Number441{"Number441", 441, 4, FieldKind::Number32};
inline constexpr ExitInfoField Number445{"Number445", 445, 2, FieldKind::Number16};
inline constexpr ExitInfoField Number447{"Number447", 447, 2, FieldKind::Number16};
inline constexpr ExitInfoField TimesPaged{"TimesPaged", 449, 2, FieldKind::Number16};
inline constexpr ExitInfoField Number451{"Number451", 451, 2, FieldKind::Number16};
inline constexpr ExitInfoField Bytes453{"Bytes453", 453, 22, FieldKind::Bytes};
inline constexpr ExitInfoField Byte475{"Byte475", 475, 1, FieldKind::Byte};
inline constexpr ExitInfoField Extension{"Extension", 476, 1017, FieldKind::Bytes};
// Within Extension. The alias has no capacity of its own in the layout as
// the kit knows it: its length byte decides, up to 255.
inline constexpr ExitInfoField Alias{"Alias", 929, 256, FieldKind::Text};
inline constexpr ExitInfoField FirstCallDate{"FirstCallDate", 1046, 9, FieldKind::Text};
inline constexpr ExitInfoField BirthDate{"BirthDate", 1080, 9, FieldKind::Text};
inline constexpr ExitInfoField SubscriptionDate{"SubscriptionDate", 1089, 9, FieldKind::Text};
inline constexpr ExitInfoField DateFormat{"DateFormat", 1102, 1, FieldKind::Byte};  // 0 to 3

// The rows of the layout, one after the other from 0 to 1493; the fields
// above that lie within a row (TotalCalls, the thirteen numbers, Attribute2
// and those within Extension) are not rows of their own.
inline constexpr ExitInfoField Rows[] = {
    BaudRate,  SystemInfo, TimeLogInfo, Name,       Location,  Password, DataPhone, VoicePhone,
    LastTime,  LastDate,   Attribute,   Flags,      Counters,  Bytes391, Byte399,   Bytes400,
    Bytes406,  Bytes409,   Byte418,     Byte419,    Text420,   Text426,  Number435, Number437,
    Number441, Number445,  Number447,   TimesPaged, Number451, Bytes453, Byte475,   Extension,
};
}  // namespace ra1xx
