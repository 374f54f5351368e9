/*
 * Holds the name comparisons that work on a raw field to the plain way of doing it, which converts
 * both sides and compares the results. SameName and SameFoldedName take a field as it stands and a
 * key already converted, and must agree with that for every field and key tried. DropNameKey is
 * checked by its keys being equal or not for a given board format.
 */
#include "app/checks/name_compare.h"

#include <gtest/gtest.h>

#include <string>

#include "app/checks/board_names.h"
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

namespace {

// ENiGMA½ writes its names through its file-name sanitiser; blanks at the
// ends and doubled are no difference between a drop file and a base.
TEST(DropNameKey, TheBoardsOwnChanges) {
  // Only the dot at the end goes; those inside the name stay.
  EXPECT_EQ(EnigmaSanitisedName("J.F. Sebastian Jr."), "J.F. Sebastian Jr");
  EXPECT_EQ(EnigmaSanitisedName("a\"b?c*d:e/f\\g<h>i|j.. "), "abcdefghij");
  EXPECT_EQ(SingleBlanks("  John   Smith "), "John Smith");
  const auto utf8 = dos::TextCharset::Utf8;
  EXPECT_EQ(DropNameKey("J.F. Sebastian Jr.", UserBaseFormat::Enigma, utf8),
            DropNameKey("j.f. sebastian jr", UserBaseFormat::Enigma, utf8));
  // The same pair as above must differ for Envy, whose names do not pass through the sanitiser, so
  // the last dot still counts.
  EXPECT_NE(DropNameKey("J.F. Sebastian Jr.", UserBaseFormat::Envy, utf8),
            DropNameKey("J.F. Sebastian Jr", UserBaseFormat::Envy, utf8));
  // Case is folded beyond ASCII as well, here for two-byte UTF-8 letters, while the doubled and
  // the trailing blank drop out.
  EXPECT_EQ(DropNameKey("Zo\xC3\xAB  \xC3\x85ngstr\xC3\xB6m ", UserBaseFormat::Envy, utf8),
            DropNameKey("ZO\xC3\x8B \xC3\xA5NGSTR\xC3\x96M", UserBaseFormat::Envy, utf8));
}

TEST(SameFoldedName, AsTheFoldedFormsCompare) {
  const auto cp437 = dos::TextCharset::Cp437;
  // In CP437 8Eh and 84h are the capital and small a-umlaut, so "J\x8Erg" matches the key
  // "j\x84rg", whereas "Jorg" matches only "JORG".
  for (const char* field : {"Jane Doe", "JANE DOE", "Jane  Doe", "J\x8Erg", "j\x84RG", "Jorg", ""})
    for (const char* key : {"jane doe", "j\x84rg", "JORG"})
      EXPECT_EQ(SameFoldedName(field, cp437, dos::FoldedName(key, cp437)),
                dos::FoldedName(field, cp437) == dos::FoldedName(key, cp437))
          << field << " / " << key;
}

}  // namespace
