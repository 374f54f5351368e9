// The name keys of a duplicate search: the extra `name` check's links of
// equal name keys, and the `similar` check's links of equal ones, with the
// distinct keys its near links are looked for among (app/checks/similar_names.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/checks/duplicate_links.h"

namespace duplicates {

// A distinct name key of ShortestSimilarName characters or more, and its
// users, for the similar check's near links.
struct SimilarKey {
  std::uint32_t UsersBegin = 0, UsersTotal = 0;
  std::uint8_t UsersListed = 0, Length = 0;  // 0: a place no key took
  ValueUsers Users() const { return ValueUsers{UsersBegin, UsersListed, UsersTotal}; }
};
struct SimilarKeys {
  std::string Text;  // every key, by their lengths
  std::vector<SimilarKey> Keys;
  // Where the keys of each length start, and their texts.
  std::vector<std::size_t> KeysOf, TextOf;
  std::string_view Of(std::uint32_t k) const {
    const std::size_t length = Keys[k].Length;
    return std::string_view(Text).substr(TextOf[length] + (k - KeysOf[length]) * length, length);
  }
};

// Users of one name key: the name check links each two whose real names
// have it, and each whose login has it with each of those; the similar
// check links each two who have it in either name. With the name check
// made, the similar check adds only the users whose login alone has it.
SimilarKeys LinkNameKeys(const UserStore& store, bool name, bool similar, Found& found);

}  // namespace duplicates
