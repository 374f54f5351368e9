/*
 * Hashes each user's phone digits and notes which lengths occur, then groups equal digits to link
 * their users. Numbers that could be the end of a longer one go into a table sorted by hash. A
 * last pass over the users looks the ends of each number up in that table.
 */
#include "app/checks/phone_ends.h"

#include "app/checks/match_keys.h"

namespace duplicates {

void LinkPhoneDigits(const UserStore& store, Found& found) {
  std::vector<Entry> entries;
  entries.reserve(store.Size());
  std::string digits;
  bool lengths[LongestField + 1] = {};
  std::size_t longest = 0;
  for (std::uint32_t user = 0; user < store.Size(); ++user) {
    PhoneDigitsInto(store.Field(user, PhoneField), digits);
    if (digits.empty()) continue;
    entries.push_back(Entry{HashOf(digits), user, 0});
    if (digits.size() < ShortestPhoneEnd) continue;
    lengths[digits.size()] = true;
    longest = std::max(longest, digits.size());
  }
  struct Number {
    std::uint64_t Hash;
    std::size_t Offset;  // its digits in `numbers`
    std::uint32_t Length;
    ValueUsers Users;
  };
  std::vector<Number> shorter;
  std::string numbers;
  std::vector<std::uint32_t> users;
  ForEachKey(
      entries,
      [&](const Entry& entry, std::string& into) -> std::string_view {
        PhoneDigitsInto(store.Field(entry.User, PhoneField), into);
        return into;
      },
      [&](std::span<const Entry> run) {
        UsersOf(run, users);
        if (users.size() >= 2) found.Value(LinkCheck::ExtraPhone, users, {}, PhoneField);
        PhoneDigitsInto(store.Field(run[0].User, PhoneField), digits);
        if (digits.size() < ShortestPhoneEnd || digits.size() == longest) return;
        // The offset is the size of `numbers` before these digits are appended, so the append has
        // to come after.
        shorter.push_back(
            Number{run[0].Hash, numbers.size(), static_cast<std::uint32_t>(digits.size()), found.Keep(users)});
        numbers += digits;
      });
  // Swapping with an empty vector gives the memory back, which clear() would not, before the
  // second pass.
  std::vector<Entry>().swap(entries);
  if (shorter.empty()) return;
  std::sort(shorter.begin(), shorter.end(), [](const Number& a, const Number& b) { return a.Hash < b.Hash; });
  for (std::uint32_t user = 0; user < store.Size(); ++user) {
    PhoneDigitsInto(store.Field(user, PhoneField), digits);
    // Stops short of the full length, so a number is never found as its own end; equal numbers
    // were linked above.
    for (std::size_t length = ShortestPhoneEnd; length < digits.size(); ++length) {
      if (!lengths[length]) continue;
      const std::string_view end = std::string_view(digits).substr(digits.size() - length);
      const std::uint64_t hash = HashOf(end);
      auto at = std::lower_bound(shorter.begin(), shorter.end(), hash,
                                 [](const Number& number, std::uint64_t h) { return number.Hash < h; });
      // Different digits may share a hash, so every number with this hash is compared by its
      // digits.
      for (; at != shorter.end() && at->Hash == hash; ++at)
        if (std::string_view(numbers).substr(at->Offset, at->Length) == end)
          found.NearTo(at->Users, user, LinkCheck::ExtraPhone);
    }
  }
}

}  // namespace duplicates
