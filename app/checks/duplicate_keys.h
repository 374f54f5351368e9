// The keys by which the duplicate search links users: each user's key of a
// check hashed into an entry, the entries sorted, and the users of each
// distinct key handed on; and the sets of users that equal keys join.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace duplicates {

// A hash's bits spread evenly.
inline std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

inline std::uint64_t HashOf(std::string_view text) { return Mix(std::hash<std::string_view>{}(text) ^ text.size()); }

// A user's key of a check, by its hash; `Tag` says which of his keys.
struct Entry {
  std::uint64_t Hash;
  std::uint32_t User;
  std::uint32_t Tag;
};

// A type of its own, so that the sort compares in line.
struct ByHashThenUser {
  bool operator()(const Entry& a, const Entry& b) const {
    if (a.Hash != b.Hash) return a.Hash < b.Hash;
    return (static_cast<std::uint64_t>(a.User) << 32 | a.Tag) < (static_cast<std::uint64_t>(b.User) << 32 | b.Tag);
  }
};

// Sorts by hash, then user.
void SortEntries(std::vector<Entry>& entries);

// The sets of users that equal keys join.
class UnionFind {
 public:
  explicit UnionFind(std::size_t size) : parent_(size) { std::iota(parent_.begin(), parent_.end(), 0u); }
  std::uint32_t Find(std::uint32_t x) {
    while (parent_[x] != x) x = parent_[x] = parent_[parent_[x]];
    return x;
  }
  void Join(std::uint32_t a, std::uint32_t b) {
    a = Find(a);
    b = Find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<std::uint32_t> parent_;
};

// Calls `set` with the entries of each distinct key, in the order of their
// users (a key of one entry too). `key_of` makes an entry's key again: two
// keys of one hash are not always one key.
template <class KeyFn, class SetFn>
void ForEachKey(std::vector<Entry>& entries, KeyFn key_of, SetFn set) {
  SortEntries(entries);
  std::string first_key, other_key;
  std::vector<std::vector<Entry>> distinct;
  std::vector<std::string> distinct_keys;
  for (std::size_t start = 0; start < entries.size();) {
    std::size_t end = start + 1;
    while (end < entries.size() && entries[end].Hash == entries[start].Hash) ++end;
    const std::span<const Entry> run(entries.data() + start, end - start);
    start = end;
    if (run.size() == 1) {
      set(run);
      continue;
    }
    const std::string_view first = key_of(run[0], first_key);
    bool one_key = true;
    for (std::size_t i = 1; i < run.size() && one_key; ++i) one_key = key_of(run[i], other_key) == first;
    if (one_key) {
      set(run);
      continue;
    }
    distinct.clear();
    distinct_keys.clear();
    for (const Entry& entry : run) {
      const std::string key(key_of(entry, other_key));
      std::size_t d = 0;
      while (d < distinct_keys.size() && distinct_keys[d] != key) ++d;
      if (d == distinct_keys.size()) {
        distinct_keys.push_back(key);
        distinct.emplace_back();
      }
      distinct[d].push_back(entry);
    }
    for (const std::vector<Entry>& one : distinct) set(std::span<const Entry>(one));
  }
}

}  // namespace duplicates
