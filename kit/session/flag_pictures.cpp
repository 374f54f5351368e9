/*
 * Turns a flag byte into eight characters through a table with a row for each byte value.
 */
#include "kit/session/flag_pictures.h"

namespace {

constexpr std::array<Text8, 256> BuildFlagPictureTable() {
  std::array<Text8, 256> table{};
  for (int n = 0; n < 256; ++n) {
    Text8 row;
    for (int bit = 7; bit >= 0; --bit) row += ((n >> bit) & 1) != 0 ? 'X' : '-';
    table[static_cast<std::size_t>(n)] = row;
  }
  return table;
}

}  // namespace

const std::array<Text8, 256> FlagPictureTable = BuildFlagPictureTable();

Text8 FlagPicture(std::uint8_t flags) {
  const Text8& row = FlagPictureTable[flags];
  Text8 picture;
  // Text positions count from 1, so flags 1, stored as "-------X", comes back as "X-------".
  for (std::size_t k = 8; k >= 1; --k) picture += static_cast<char>(row.At(k));
  return picture;
}
