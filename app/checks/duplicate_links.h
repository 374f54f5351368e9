// What the checks of a duplicate search find (app/checks/duplicate_groups.h):
// the links of each two users, the values too many users share to list pair
// by pair, the sets equal values join; and the links of equal keys.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "app/checks/duplicate_groups.h"
#include "app/checks/duplicate_keys.h"
#include "app/checks/duplicate_users.h"

namespace duplicates {

struct Link {
  std::uint32_t A, B;  // A < B
  LinkCheck Check;
};

inline std::uint64_t PairKey(const Link& link) { return static_cast<std::uint64_t>(link.A) << 32 | link.B; }

// Users of a value too many to list pair by pair: their places in the pool.
struct SharedUsers {
  LinkCheck Check;
  std::uint32_t Shown;  // the user whose field is shown as the value
  std::string Value;
  std::size_t Begin, OthersBegin, End;
};

// Users of one value near another's, as far as they are linked.
struct ValueUsers {
  std::uint32_t Begin = 0;   // in the pool of near users
  std::uint32_t Listed = 0;  // at most NearUsersPerValue
  std::uint32_t Total = 0;   // users of the value
};

struct Found {
  explicit Found(const UserStore& store) : Store(&store), Sets(store.Size()) {}

  // Users of one value: each two of `members` linked, and each of `others`
  // with each of them; all in one group.
  void Value(LinkCheck check, std::span<const std::uint32_t> members, std::span<const std::uint32_t> others,
             UserField field) {
    if (members.empty() || members.size() + others.size() < 2) return;
    for (std::size_t i = 1; i < members.size(); ++i) Sets.Join(members[0], members[i]);
    for (std::uint32_t other : others) Sets.Join(members[0], other);
    if (members.size() + others.size() <= SharedValueUsers) {
      for (std::size_t i = 0; i < members.size(); ++i) {
        for (std::size_t j = i + 1; j < members.size(); ++j) Pair(members[i], members[j], check);
        for (std::uint32_t other : others) Pair(members[i], other, check);
      }
      return;
    }
    const std::size_t begin = Pool.size();
    Pool.insert(Pool.end(), members.begin(), members.end());
    const std::size_t others_begin = Pool.size();
    Pool.insert(Pool.end(), others.begin(), others.end());
    Shared.push_back(
        SharedUsers{check, members[0], std::string(Store->Field(members[0], field)), begin, others_begin, Pool.size()});
  }
  void Pair(std::uint32_t a, std::uint32_t b, LinkCheck check) {
    if (a == b) return;
    if (a > b) std::swap(a, b);
    Pairs.push_back(Link{a, b, check});
  }
  // The users of a value, for its near links: the first NearUsersPerValue.
  ValueUsers Keep(std::span<const std::uint32_t> users) {
    ValueUsers kept{static_cast<std::uint32_t>(NearPool.size()),
                    static_cast<std::uint32_t>(std::min(users.size(), NearUsersPerValue)),
                    static_cast<std::uint32_t>(users.size())};
    NearPool.insert(NearPool.end(), users.begin(), users.begin() + kept.Listed);
    return kept;
  }
  // A user near a value: linked with its users, as far as they are kept.
  void NearTo(const ValueUsers& value, std::uint32_t user, LinkCheck check) {
    for (std::uint32_t i = 0; i < value.Listed; ++i) Pair(NearPool[value.Begin + i], user, check);
    NearNotLinked += value.Total - value.Listed;
  }
  // Two values near each other: their users linked, pair by pair, as far
  // as they are kept.
  void Near(const ValueUsers& a, const ValueUsers& b, LinkCheck check) {
    for (std::uint32_t i = 0; i < a.Listed; ++i)
      for (std::uint32_t j = 0; j < b.Listed; ++j) Pair(NearPool[a.Begin + i], NearPool[b.Begin + j], check);
    NearNotLinked += std::uint64_t{a.Total} * b.Total - std::uint64_t{a.Listed} * b.Listed;
  }

  const UserStore* Store;
  UnionFind Sets;  // joined by equal keys alone
  // In blocks: their growth copies none of them.
  std::deque<Link> Pairs;
  std::vector<SharedUsers> Shared;
  std::vector<std::uint32_t> Pool;
  std::vector<std::uint32_t> NearPool;
  std::uint64_t NearNotLinked = 0;
  std::uint64_t SimilarNotCompared = 0;
};

// The users of a run of entries of one key, in their order, each once.
inline void UsersOf(std::span<const Entry> run, std::vector<std::uint32_t>& users) {
  users.clear();
  for (const Entry& entry : run)
    if (users.empty() || users.back() != entry.User) users.push_back(entry.User);
}

// Users whose keys of one field are equal: `key` makes a user's key.
template <class KeyFn>
void LinkEqualKeys(const UserStore& store, LinkCheck check, UserField field, KeyFn key, Found& found) {
  std::vector<Entry> entries;
  entries.reserve(store.Size());
  std::string text;
  for (std::uint32_t user = 0; user < store.Size(); ++user) {
    key(user, text);
    if (!text.empty()) entries.push_back(Entry{HashOf(text), user, 0});
  }
  std::vector<std::uint32_t> users;
  ForEachKey(
      entries,
      [&](const Entry& entry, std::string& into) -> std::string_view {
        key(entry.User, into);
        return into;
      },
      [&](std::span<const Entry> run) {
        if (run.size() < 2) return;
        UsersOf(run, users);
        found.Value(check, users, {}, field);
      });
}

}  // namespace duplicates
