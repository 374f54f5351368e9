#include "app/checks/duplicate_keys.h"

namespace duplicates {

// In place, first by the top bits of the hashes
// (which are evenly spread) into buckets, then each bucket.
void SortEntries(std::vector<Entry>& entries) {
  constexpr int Bits = 12;
  constexpr std::size_t Buckets = std::size_t{1} << Bits;
  if (entries.size() < 4 * Buckets) {
    std::sort(entries.begin(), entries.end(), ByHashThenUser{});
    return;
  }
  auto bucket_of = [](const Entry& entry) { return static_cast<std::size_t>(entry.Hash >> (64 - Bits)); };
  std::vector<std::size_t> start(Buckets + 1, 0);
  for (const Entry& entry : entries) ++start[bucket_of(entry) + 1];
  for (std::size_t b = 0; b < Buckets; ++b) start[b + 1] += start[b];
  std::vector<std::size_t> next(start.begin(), start.end() - 1);
  // Each entry is swapped into its bucket's next free place.
  for (std::size_t b = 0; b < Buckets; ++b) {
    while (next[b] < start[b + 1]) {
      Entry& entry = entries[next[b]];
      const std::size_t home = bucket_of(entry);
      if (home == b) {
        ++next[b];
      } else {
        std::swap(entry, entries[next[home]++]);
      }
    }
  }
  for (std::size_t b = 0; b < Buckets; ++b)
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(start[b]),
              entries.begin() + static_cast<std::ptrdiff_t>(start[b + 1]), ByHashThenUser{});
}

}  // namespace duplicates
