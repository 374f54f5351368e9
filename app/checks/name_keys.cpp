#include "app/checks/name_keys.h"

#include "app/checks/extra_checks.h"
#include "app/checks/match_keys.h"

namespace duplicates {

SimilarKeys LinkNameKeys(const UserStore& store, bool name, bool similar, Found& found) {
  // Each user's keys, by their hashes, and kept while the keys are sorted
  // (made again where they would not fit offsets of 32 bits). The tag holds
  // the field (0 the real name, 1 the login) and, above it, the key's
  // length.
  std::vector<Entry> entries;
  entries.reserve(store.Size() * 2);
  std::string kept;
  std::vector<std::uint32_t> kept_at;  // by user and field, where its key starts; then the end
  kept_at.reserve(store.Size() * 2 + 1);
  bool keeping = true;
  std::string key;
  std::size_t most = 0, text = 0;
  for (std::uint32_t user = 0; user < store.Size(); ++user)
    for (std::uint32_t tag : {0u, 1u}) {
      NameKeyInto(store.Field(user, tag == 0 ? RealName : Login), key);
      if (keeping && kept.size() + key.size() > UINT32_MAX) keeping = false;
      if (keeping) {
        kept_at.push_back(static_cast<std::uint32_t>(kept.size()));
        kept += key;
      }
      const std::size_t length = std::min(key.size(), LongestField);
      if (length == 0 || (!name && length < ShortestSimilarName)) continue;
      entries.push_back(Entry{HashOf(key), user, tag | static_cast<std::uint32_t>(length) << 1});
      if (length >= ShortestSimilarName) {
        ++most;
        text += length;
      }
    }
  kept_at.push_back(static_cast<std::uint32_t>(kept.size()));
  if (!keeping) kept_at.clear();
  auto key_of = [&](const Entry& entry, std::string& into) -> std::string_view {
    const std::size_t i = std::size_t{entry.User} * 2 + (entry.Tag & 1);
    if (i + 1 < kept_at.size()) return std::string_view(kept).substr(kept_at[i], kept_at[i + 1] - kept_at[i]);
    NameKeyInto(store.Field(entry.User, (entry.Tag & 1) == 0 ? RealName : Login), into);
    return into;
  };
  // The similar check's keys laid out by their length, as it takes them:
  // each length has room for as many keys as users have keys of it.
  SimilarKeys similar_keys;
  std::vector<std::size_t> next_key(LongestField + 2, 0), next_text(LongestField + 2, 0);
  if (similar && text <= UINT32_MAX) {
    for (const Entry& entry : entries)
      if ((entry.Tag >> 1) >= ShortestSimilarName) ++next_key[(entry.Tag >> 1) + 1];
    for (std::size_t length = 0; length <= LongestField; ++length) {
      next_text[length + 1] = next_text[length] + next_key[length + 1] * length;
      next_key[length + 1] += next_key[length];
    }
    similar_keys.Keys.assign(most, SimilarKey{});
    similar_keys.Text.assign(text, '\0');
    similar_keys.KeysOf = next_key;
    similar_keys.TextOf = next_text;
    // Each key's users, at most NearUsersPerValue, are at most its entries.
    found.NearPool.reserve(found.NearPool.size() + most);
  }
  std::vector<std::uint32_t> real_names, logins, both;
  ForEachKey(entries, key_of, [&](std::span<const Entry> run) {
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
    // The keys' texts stay within what an offset of 32 bits reaches.
    if (similar_keys.Keys.empty()) return;
    const std::string_view text = key_of(run[0], key).substr(0, LongestField);
    const std::size_t slot = next_key[text.size()]++, at = next_text[text.size()];
    next_text[text.size()] += text.size();
    std::copy(text.begin(), text.end(), similar_keys.Text.begin() + static_cast<std::ptrdiff_t>(at));
    const ValueUsers users = found.Keep(both);
    similar_keys.Keys[slot] = SimilarKey{users.Begin, users.Total, static_cast<std::uint8_t>(users.Listed),
                                         static_cast<std::uint8_t>(text.size())};
  });
  return similar_keys;
}

}  // namespace duplicates
