// The caller's flag bytes as the local screens show them (kit/session/
// caller_flags.h): eight characters, bit 0 first, "X" set, "-" clear.
#pragma once

#include <array>
#include <cstdint>

#include "kit/common/fixed_text.h"

Text8 FlagPicture(std::uint8_t flags);

// Row n shows n with its most significant bit first: "X" for a 1 bit, "-"
// for a 0 bit (row 1 is "-------X"). FlagPicture reads a row backwards.
extern const std::array<Text8, 256> FlagPictureTable;
