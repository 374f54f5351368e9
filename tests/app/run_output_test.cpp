/*
 * Checks the column CentreColumn gives for a text's length, wrap-around included.
 */
#include "app/run_output.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Half is rounded down: 81 gives 0, but 82 gives 40 - 41 = -1, kept as 255.
TEST(CentreColumn, FortyLessHalfTheLengthIn8Bits) {
  const struct {
    std::size_t length;
    int column;
  } cases[] = {{20, 30}, {0, 40}, {1, 40}, {47, 17}, {80, 0}, {81, 0}, {82, 255}, {84, 254}, {255, 169}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(CentreColumn(c.length), c.column);
  }
}

}  // namespace
