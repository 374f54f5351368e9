/*
 * Checks a comparison that accepts two texts at most one edit apart, and the deletion
 * neighbourhoods that let a search find such pairs. One table of pairs feeds both: the comparison
 * is asked about each pair in both orders, and the pairs marked true must also share a
 * neighbourhood member.
 */
#include "app/checks/one_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct EditPair {
  std::string A, B;
  bool Within;
};

// An edit adds, removes or changes one character, or swaps two neighbours: "abc" and "acb" are one
// swap apart, while "axc" and "acy" need two changes.
const std::vector<EditPair> Pairs = {
    {"pattysmith", "pattysmith", true},
    {"pattysmith", "patysmith", true},
    {"pattysmith", "pattysmiths", true},
    {"pattysmith", "xattysmith", true},
    {"pattysmith", "pattysmitx", true},
    {"pattysmith", "aptty", false},
    {"pattysmith", "ptatysmith", true},
    {"pattysmith", "pattysmiht", true},
    {"pattysmith", "ttapysmith", false},
    {"pattysmith", "patysmit", false},
    {"pattysmith", "pbttysmitx", false},
    {"abc", "acb", true},
    {"axc", "acy", false},
    {"", "a", true},
    {"", "ab", false},
};

TEST(WithinOneEdit, AddedRemovedChangedOrSwapped) {
  for (const EditPair& pair : Pairs) {
    EXPECT_EQ(WithinOneEdit(pair.A, pair.B), pair.Within) << pair.A << " " << pair.B;
    EXPECT_EQ(WithinOneEdit(pair.B, pair.A), pair.Within) << pair.B << " " << pair.A;
  }
}

bool Share(const std::string& a, const std::string& b) {
  std::vector<std::string> na, nb;
  DeletionNeighbourhood(a, na);
  DeletionNeighbourhood(b, nb);
  for (const std::string& x : na)
    if (std::find(nb.begin(), nb.end(), x) != nb.end()) return true;
  return false;
}

// Every pair within one edit shares a member of its neighbourhoods, so a
// search by the neighbourhoods misses none.
TEST(DeletionNeighbourhood, PairsWithinOneEditShareAMember) {
  for (const EditPair& pair : Pairs)
    if (pair.Within) {
      EXPECT_TRUE(Share(pair.A, pair.B)) << pair.A << " " << pair.B;
    }
}

TEST(DeletionNeighbourhood, TheTextAndEachTextOneShorter) {
  std::vector<std::string> out;
  DeletionNeighbourhood("patty", out);
  // Removing either t of "patty" gives "paty", which is listed once.
  EXPECT_EQ(out, (std::vector<std::string>{"patty", "atty", "ptty", "paty", "patt"}));
}

}  // namespace
