#include "kit/session/exit_info_layouts.h"

#include <array>

namespace {

// RA 0.04: the same positions as the first 476 bytes of the RA 1.xx layout,
// carried as these runs and fields to and from the same offsets. Offsets 453
// to 474 are carried by neither conversion.
constexpr CarriedField Same(ExitInfoField field) { return CarriedField{field, field.offset, true}; }

constexpr std::array Ra004Fields{
    Same({"BaudRate", 0, 2, FieldKind::Number16}),     Same({"SystemInfo", 2, 168, FieldKind::Run}),
    Same({"TimeLogInfo", 170, 71, FieldKind::Run}),    Same({"UserInfo", 241, 158, FieldKind::Run}),
    Same({"UserInfo399", 399, 19, FieldKind::Run}),    Same({"Byte418", 418, 1, FieldKind::Byte}),
    Same({"Byte419", 419, 1, FieldKind::Byte}),        Same({"Text420", 420, 6, FieldKind::Text}),
    Same({"Text426", 426, 9, FieldKind::Text}),        Same({"Number435", 435, 2, FieldKind::Number16}),
    Same({"Number437", 437, 4, FieldKind::Number32}),  Same({"Number441", 441, 4, FieldKind::Number32}),
    Same({"Number445", 445, 2, FieldKind::Number16}),  Same({"Number447", 447, 2, FieldKind::Number16}),
    Same({"TimesPaged", 449, 2, FieldKind::Number16}), Same({"Number451", 451, 2, FieldKind::Number16}),
    Same({"Byte475", 475, 1, FieldKind::Byte}),
};

// QuickBBS 2.75, with where each field goes in the RA 1.xx layout. The
// bytes it does not list keep, when converting back, what the saved
// QuickBBS file holds.
constexpr CarriedField Both(ExitInfoField field, std::size_t ra_offset) { return CarriedField{field, ra_offset, true}; }
constexpr CarriedField StartOnly(ExitInfoField field, std::size_t ra_offset) {
  return CarriedField{field, ra_offset, false};
}

constexpr std::array QbbsFields{
    Both({"BaudRate", 0, 2, FieldKind::Number16}, 0),       Both({"SystemInfo", 2, 168, FieldKind::Run}, 2),
    Both({"TimeLogInfo", 170, 71, FieldKind::Run}, 170),    Both({"Name", 241, 36, FieldKind::Text}, 241),
    Both({"Location", 277, 26, FieldKind::Text}, 277),      Both({"Password", 303, 16, FieldKind::Text}, 303),
    Both({"DataPhone", 319, 13, FieldKind::Text}, 319),     Both({"VoicePhone", 332, 13, FieldKind::Text}, 332),
    Both({"LastTime", 345, 6, FieldKind::Text}, 345),       Both({"LastDate", 351, 9, FieldKind::Text}, 351),
    Both({"Attribute", 360, 1, FieldKind::Byte}, 360),      Both({"Flags", 361, 4, FieldKind::Bytes}, 361),
    Both({"Counters", 365, 26, FieldKind::Numbers16}, 365), StartOnly({"Byte399", 399, 1, FieldKind::Byte}, 399),
    StartOnly({"Bytes404", 404, 3, FieldKind::Bytes}, 406), Both({"Byte418", 418, 1, FieldKind::Byte}, 418),
    Both({"Byte419", 419, 1, FieldKind::Byte}, 419),        Both({"Text420", 420, 6, FieldKind::Text}, 420),
    Both({"Text426", 426, 9, FieldKind::Text}, 426),        Both({"Number435", 435, 2, FieldKind::Number16}, 435),
    Both({"Number437", 437, 4, FieldKind::Number32}, 437),  Both({"Number441", 441, 4, FieldKind::Number32}, 441),
    Both({"Number445", 445, 2, FieldKind::Number16}, 445),  Both({"Number447", 447, 2, FieldKind::Number16}, 447),
    Both({"TimesPaged", 449, 2, FieldKind::Number16}, 449), Both({"Number451", 451, 2, FieldKind::Number16}, 451),
    Both({"Byte453", 453, 1, FieldKind::Byte}, 475),
};

}  // namespace

const ExitInfoLayout Ra004Layout{"RA 0.04", Ra004Size, Ra004Fields};
const ExitInfoLayout QbbsLayout{"QBBS 2.75", QbbsSize, QbbsFields};
