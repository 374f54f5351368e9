#include "app/checks/name_keys.h"

#include "app/checks/extra_checks.h"
#include "app/checks/match_keys.h"

namespace duplicates {

namespace {

// Each user's name keys, by their hashes, and kept while the keys are
// sorted (made again where they would not fit offsets of 32 bits). An
// entry's tag holds the field (0 the real name, 1 the login) and, above it,
// the key's length.
struct NameEntries {
  std::vector<Entry> Entries;
  std::string Kept;
  std::vector<std::uint32_t> KeptAt;  // by user and field, where its key starts; then the end
  // The keys of ShortestSimilarName characters or more, and their length.
  std::size_t SimilarKeys = 0, SimilarText = 0;

  // An entry's key, kept or made again into `into`.
  std::string_view KeyOf(const UserStore& store, const Entry& entry, std::string& into) const {
    const std::size_t i = std::size_t{entry.User} * 2 + (entry.Tag & 1);
    if (i + 1 < KeptAt.size()) return std::string_view(Kept).substr(KeptAt[i], KeptAt[i + 1] - KeptAt[i]);
    NameKeyInto(store.Field(entry.User, (entry.Tag & 1) == 0 ? RealName : Login), into);
    return into;
  }
};

// Without the name check, only the keys the similar check looks at.
NameEntries EntriesOfNames(const UserStore& store, bool name) {
  NameEntries names;
  names.Entries.reserve(store.Size() * 2);
  names.KeptAt.reserve(store.Size() * 2 + 1);
  bool keeping = true;
  std::string key;
  for (std::uint32_t user = 0; user < store.Size(); ++user)
    for (std::uint32_t tag : {0u, 1u}) {
      NameKeyInto(store.Field(user, tag == 0 ? RealName : Login), key);
      if (keeping && names.Kept.size() + key.size() > UINT32_MAX) keeping = false;
      if (keeping) {
        names.KeptAt.push_back(static_cast<std::uint32_t>(names.Kept.size()));
        names.Kept += key;
      }
      const std::size_t length = std::min(key.size(), LongestField);
      if (length == 0 || (!name && length < ShortestSimilarName)) continue;
      names.Entries.push_back(Entry{HashOf(key), user, tag | static_cast<std::uint32_t>(length) << 1});
      if (length >= ShortestSimilarName) {
        ++names.SimilarKeys;
        names.SimilarText += length;
      }
    }
  names.KeptAt.push_back(static_cast<std::uint32_t>(names.Kept.size()));
  if (!keeping) names.KeptAt.clear();
  return names;
}

// The similar check's keys laid out by their length, as it takes them:
// each length has room for as many keys as users have keys of it. None is
// laid out when their texts would not stay within what an offset of 32 bits
// reaches.
class SimilarKeyLayout {
 public:
  SimilarKeyLayout(const NameEntries& names, bool similar, Found& found)
      : next_key_(LongestField + 2, 0), next_text_(LongestField + 2, 0) {
    if (!similar || names.SimilarText > UINT32_MAX) return;
    for (const Entry& entry : names.Entries)
      if ((entry.Tag >> 1) >= ShortestSimilarName) ++next_key_[(entry.Tag >> 1) + 1];
    for (std::size_t length = 0; length <= LongestField; ++length) {
      next_text_[length + 1] = next_text_[length] + next_key_[length + 1] * length;
      next_key_[length + 1] += next_key_[length];
    }
    keys_.Keys.assign(names.SimilarKeys, SimilarKey{});
    keys_.Text.assign(names.SimilarText, '\0');
    keys_.KeysOf = next_key_;
    keys_.TextOf = next_text_;
    // Each key's users, at most NearUsersPerValue, are at most its entries.
    found.NearPool.reserve(found.NearPool.size() + names.SimilarKeys);
  }
  bool Empty() const { return keys_.Keys.empty(); }
  // A distinct key and its users, in the next room of its length.
  void Place(std::string_view text, const ValueUsers& users) {
    const std::size_t slot = next_key_[text.size()]++, at = next_text_[text.size()];
    next_text_[text.size()] += text.size();
    std::copy(text.begin(), text.end(), keys_.Text.begin() + static_cast<std::ptrdiff_t>(at));
    keys_.Keys[slot] = SimilarKey{users.Begin, users.Total, static_cast<std::uint8_t>(users.Listed),
                                  static_cast<std::uint8_t>(text.size())};
  }
  SimilarKeys Take() { return std::move(keys_); }

 private:
  SimilarKeys keys_;
  std::vector<std::size_t> next_key_, next_text_;
};

}  // namespace

SimilarKeys LinkNameKeys(const UserStore& store, bool name, bool similar, Found& found) {
  NameEntries names = EntriesOfNames(store, name);
  SimilarKeyLayout layout(names, similar, found);
  auto key_of = [&](const Entry& entry, std::string& into) { return names.KeyOf(store, entry, into); };
  std::string key;
  std::vector<std::uint32_t> real_names, logins, both;
  ForEachKey(names.Entries, key_of, [&](std::span<const Entry> run) {
    // By user, then tag: a user of both names has his real name's first.
    real_names.clear();
    logins.clear();
    both.clear();
    for (const Entry& entry : run) {
      if (!both.empty() && both.back() == entry.User) continue;
      both.push_back(entry.User);
      ((entry.Tag & 1) == 0 ? real_names : logins).push_back(entry.User);
    }
    if (name) found.Value(LinkCheck::ExtraName, real_names, logins, RealName);
    if (!similar || (run[0].Tag >> 1) < ShortestSimilarName) return;
    const bool real_name_first = (run[0].Tag & 1) == 0;
    if (name) {
      found.Value(LinkCheck::Similar, logins, {}, Login);
    } else {
      found.Value(LinkCheck::Similar, both, {}, real_name_first ? RealName : Login);
    }
    if (layout.Empty()) return;
    layout.Place(key_of(run[0], key).substr(0, LongestField), found.Keep(both));
  });
  return layout.Take();
}

}  // namespace duplicates
