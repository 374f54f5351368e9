#include "app/checks/name_compare.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/common/text.h"

namespace {

// SameName gives what comparing the two texts after NameCase gives.
TEST(SameName, AsNameCaseOnBoth) {
  const std::string texts[] = {"Jane Doe",
                               "JANE DOE",
                               "jane doe",
                               "Jane  Doe",
                               "Jane-doe",
                               "Jane-Doe",
                               "JANE-DOE",
                               "J\x8E"
                               "rg",
                               "j\x8E"
                               "rg",
                               "J\x84"
                               "rg",
                               "",
                               " jane doe",
                               "Jane Do",
                               "O'neil",
                               "O'Neil"};
  for (const std::string& field : texts)
    for (const std::string& key : texts)
      EXPECT_EQ(SameName(field, NameCase(key)), NameCase(field) == NameCase(key).View())
          << "\"" << field << "\" against \"" << key << "\"";
}

}  // namespace
