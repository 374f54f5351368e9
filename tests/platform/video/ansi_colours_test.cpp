/*
 * Runs one table of the eight dark colours through both conversions, so each must undo the other.
 * Bits 0 and 2 trade places: 1 becomes 4, 3 becomes 6.
 */
#include "platform/video/ansi_colours.h"

#include <gtest/gtest.h>

namespace {

TEST(AnsiColours, BlueAndRedCyanAndBrownChangePlaces) {
  const struct {
    std::uint8_t ibm;
    std::uint8_t ansi;
  } pairs[] = {{0, 0}, {1, 4}, {2, 2}, {3, 6}, {4, 1}, {5, 5}, {6, 3}, {7, 7}};
  for (const auto& p : pairs) {
    EXPECT_EQ(video::AnsiDigitOf(p.ibm), p.ansi) << int{p.ibm};
    EXPECT_EQ(video::IbmColourOf(p.ansi), p.ibm) << int{p.ansi};
  }
  // A bright colour number is its dark form's.
  EXPECT_EQ(video::AnsiDigitOf(9), 4);
}

}  // namespace
