#include "app/checks/similar_names.h"

#include "app/checks/extra_checks.h"
#include "app/checks/one_edit.h"

namespace duplicates {

namespace {

// The hashes of a text and of each text made by removing one of its
// characters, all by one polynomial, so that the text without its character
// i hashes as that shorter text does: with P(i) the hash of the first i
// characters and B the base, the text without character i is
// P(i) * B^(n-1-i) + (P(n) - P(i+1) * B^(n-1-i)).
constexpr std::uint64_t HashBase = 1000003;
constexpr std::size_t LongestKey = 256;

struct Powers {
  std::uint64_t Of[LongestKey + 1];
  constexpr Powers() : Of() {
    Of[0] = 1;
    for (std::size_t i = 1; i <= LongestKey; ++i) Of[i] = Of[i - 1] * HashBase;
  }
};
constexpr Powers BasePowers;

// The hash of a text as a member of a neighbourhood.
std::uint64_t WholeHash(std::string_view text) {
  std::uint64_t hash = 0;
  for (char c : text) hash = hash * HashBase + static_cast<unsigned char>(c);
  return Mix(hash ^ text.size());
}

// The hashes of the texts made by removing one of its characters (a text
// removed twice is given once).
void ShortenedHashes(std::string_view text, std::vector<std::uint64_t>& out) {
  const std::size_t n = text.size();
  std::uint64_t prefix[LongestKey + 1];
  prefix[0] = 0;
  for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] * HashBase + static_cast<unsigned char>(text[i]);
  out.clear();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && text[i] == text[i - 1]) continue;
    const std::uint64_t power = BasePowers.Of[n - 1 - i];
    const std::uint64_t rest = prefix[n] - prefix[i + 1] * power;
    out.push_back(Mix((prefix[i] * power + rest) ^ (n - 1)));
  }
}

// A set of hashes that remembers which were added twice, in a fixed number
// of bits: a hash added once may be taken for one added twice (rarely, with
// eight bits per hash), never the other way round.
class TwiceFilter {
 public:
  explicit TwiceFilter(std::size_t hashes) {
    int bits = 10;
    while (bits < 30 && (std::size_t{1} << bits) < hashes * 8) ++bits;
    shift_ = 64 - bits;
    words_.assign((std::size_t{1} << bits) / 32, 0);
  }
  // The two words of a slot's 64 (seen once, seen twice) lie side by side,
  // in one cache line; the update takes no branch.
  void Add(std::uint64_t hash) {
    const std::uint64_t i = hash >> shift_, bit = std::uint64_t{1} << (i % 64);
    std::uint64_t* pair = &words_[i / 64 * 2];
    pair[1] |= pair[0] & bit;
    pair[0] |= bit;
  }
  bool Twice(std::uint64_t hash) const {
    const std::uint64_t i = hash >> shift_;
    return (words_[i / 64 * 2 + 1] >> (i % 64)) & 1;
  }

 private:
  int shift_ = 54;
  std::vector<std::uint64_t> words_;
};

}  // namespace

void LinkSimilarNames(const SimilarKeys& similar, Found& found) {
  const std::vector<SimilarKey>& keys = similar.Keys;
  auto text = [&](std::uint32_t k) { return similar.Of(k); };
  // The keys by their length.
  std::vector<std::size_t> first(LongestKey + 2, 0);
  for (std::uint32_t k = 0; k < keys.size(); ++k) ++first[text(k).size() + 1];
  for (std::size_t length = 0; length <= LongestKey; ++length) first[length + 1] += first[length];
  std::vector<std::uint32_t> by_length(keys.size());
  {
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (std::uint32_t k = 0; k < keys.size(); ++k) by_length[next[text(k).size()]++] = k;
  }
  auto of_length = [&](std::size_t length) {
    if (length > LongestKey) return std::span<const std::uint32_t>();
    return std::span<const std::uint32_t>(by_length.data() + first[length], first[length + 1] - first[length]);
  };
  auto compare = [&](std::uint32_t a, std::uint32_t b) {
    if (a != b && WithinOneEdit(text(a), text(b))) found.Near(keys[a].Users(), keys[b].Users(), LinkCheck::Similar);
  };
  std::vector<std::uint64_t> hashes;
  std::vector<Entry> entries;
  std::vector<std::uint32_t> whole, shortened;
  for (std::size_t length = ShortestSimilarName - 1; length < LongestKey; ++length) {
    const std::span<const std::uint32_t> same = of_length(length), longer = of_length(length + 1);
    if (same.size() + longer.size() < 2) continue;
    TwiceFilter filter(same.size() + longer.size() * (length + 1));
    for (std::uint32_t k : same) filter.Add(WholeHash(text(k)));
    for (std::uint32_t k : longer) {
      ShortenedHashes(text(k), hashes);
      for (std::uint64_t hash : hashes) filter.Add(hash);
    }
    entries.clear();
    for (std::uint32_t k : same)
      if (const std::uint64_t hash = WholeHash(text(k)); filter.Twice(hash)) entries.push_back(Entry{hash, k, 0});
    for (std::uint32_t k : longer) {
      ShortenedHashes(text(k), hashes);
      for (std::uint64_t hash : hashes)
        if (filter.Twice(hash)) entries.push_back(Entry{hash, k, 1});
    }
    SortEntries(entries);
    for (std::size_t start = 0; start < entries.size();) {
      std::size_t end = start + 1;
      while (end < entries.size() && entries[end].Hash == entries[start].Hash) ++end;
      if (end - start > 1) {
        whole.clear();
        shortened.clear();
        for (std::size_t i = start; i < end; ++i) (entries[i].Tag == 0 ? whole : shortened).push_back(entries[i].User);
        for (std::size_t i = 0; i < whole.size(); ++i) {
          for (std::size_t j = i + 1; j < whole.size(); ++j) compare(whole[i], whole[j]);
          for (std::uint32_t other : shortened) compare(whole[i], other);
        }
        const std::size_t n = shortened.size();
        for (std::size_t i = 0; i < n; ++i)
          for (std::size_t j = i + 1; j < n && j <= i + SimilarComparedPerForm; ++j)
            compare(shortened[i], shortened[j]);
        if (n > SimilarComparedPerForm + 1) {
          const std::uint64_t all = std::uint64_t{n} * (n - 1) / 2;
          const std::uint64_t compared = std::uint64_t{n - SimilarComparedPerForm} * SimilarComparedPerForm +
                                         std::uint64_t{SimilarComparedPerForm} * (SimilarComparedPerForm - 1) / 2;
          found.SimilarNotCompared += all - compared;
        }
      }
      start = end;
    }
  }
}

}  // namespace duplicates
