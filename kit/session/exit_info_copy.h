// The one copying mechanism of the EXITINFO conversions.
//
// A run, a group of bytes and a number are copied byte for byte with their
// width. A text is copied as a text: its length byte, cut to the field's
// capacity, and that many characters; the target's positions beyond them
// keep what they held. What the layout does not list is not copied.
#pragma once

#include <cstdint>
#include <span>

#include "kit/session/exit_info_layouts.h"

// Which way the fields of an older layout go.
enum class CarryWay : std::uint8_t {
  IntoRa,      // from the older record into the RA 1.xx record: every field
  BackFromRa,  // from the RA 1.xx record into the older one: those carried back
};

// Copies the fields of `layout` from `from` into `to`. `from` and `to` are
// the older record and the RA 1.xx record, in the order `way` names.
void CarryFields(const ExitInfoLayout& layout, CarryWay way, std::span<const std::uint8_t> from,
                 std::span<std::uint8_t> to);

// One field, from `from_offset` in one record to `to_offset` in another.
void CopyField(const ExitInfoField& field, std::span<const std::uint8_t> from, std::size_t from_offset,
               std::span<std::uint8_t> to, std::size_t to_offset);
