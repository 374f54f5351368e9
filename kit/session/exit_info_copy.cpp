/*
 * Walks a layout's table and copies its fields between two byte records, with the direction
 * deciding which offset is source and which is target. Both records must reach the end of each
 * field copied.
 */
#include "kit/session/exit_info_copy.h"

#include <algorithm>

void CopyField(const ExitInfoField& field, std::span<const std::uint8_t> from, std::size_t from_offset,
               std::span<std::uint8_t> to, std::size_t to_offset) {
  auto source = from.subspan(from_offset, field.width);
  auto target = to.subspan(to_offset, field.width);
  if (field.kind != FieldKind::Text) {
    std::copy(source.begin(), source.end(), target.begin());
    return;
  }
  const std::size_t capacity = field.width - 1;
  // A width of 36 gives a capacity of 35, so a length byte of 200 is cut to 35 and the copy stays
  // within the field.
  const std::size_t length = std::min<std::size_t>(source[0], capacity);
  target[0] = static_cast<std::uint8_t>(length);
  std::copy_n(source.begin() + 1, length, target.begin() + 1);
}

void CarryFields(const ExitInfoLayout& layout, CarryWay way, std::span<const std::uint8_t> from,
                 std::span<std::uint8_t> to) {
  for (const CarriedField& carried : layout.fields) {
    if (way == CarryWay::IntoRa) {
      CopyField(carried.field, from, carried.field.offset, to, carried.ra_offset);
    } else if (carried.carried_back) {
      CopyField(carried.field, from, carried.ra_offset, to, carried.field.offset);
    }
  }
}
