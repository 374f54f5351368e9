#include "app/checks/duplicate_groups.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <span>

#include "app/checks/match_keys.h"
#include "app/checks/one_edit.h"
#include "kit/common/text.h"

namespace {

// --- The users, as read --------------------------------------------------

enum UserField { Login, RealName, PhoneField, AddressField, EmailField, IpField, FieldCount };

// Every user's fields, in one buffer: the search keeps the whole base, and
// one allocation per user would cost more than the fields.
class UserStore {
 public:
  void Add(const BaseUser& user) {
    Stored stored;
    stored.Number = user.UserNumber;
    stored.Offset = arena_.size();
    const std::string_view fields[FieldCount] = {user.Name,    user.RealName, user.Phone,
                                                 user.Address, user.Email,    user.Ip};
    for (int i = 0; i < FieldCount; ++i) {
      const std::string_view field = fields[i].substr(0, MaxField);
      stored.Length[i] = static_cast<std::uint16_t>(field.size());
      arena_ += field;
    }
    users_.push_back(stored);
  }
  std::size_t Size() const { return users_.size(); }
  std::int32_t Number(std::uint32_t user) const { return users_[user].Number; }
  std::string_view Field(std::uint32_t user, UserField field) const {
    const Stored& stored = users_[user];
    std::size_t offset = stored.Offset;
    for (int i = 0; i < field; ++i) offset += stored.Length[i];
    return std::string_view(arena_).substr(offset, stored.Length[field]);
  }

 private:
  static constexpr std::size_t MaxField = 255;
  struct Stored {
    std::int32_t Number = 0;
    std::size_t Offset = 0;
    std::uint16_t Length[FieldCount] = {};
  };
  std::string arena_;
  std::vector<Stored> users_;
};

// --- Links -----------------------------------------------------------------

struct Link {
  std::uint32_t A, B;  // A < B
  LinkCheck Check;
};

void AddLink(std::vector<Link>& links, std::uint32_t a, std::uint32_t b, LinkCheck check) {
  if (a == b) return;
  if (a > b) std::swap(a, b);
  links.push_back(Link{a, b, check});
}

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::uint64_t HashOf(std::string_view text) { return Mix(std::hash<std::string_view>{}(text) ^ text.size()); }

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

// Sorts by hash, then user: in place, first by the top bits of the hashes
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

// Calls `run` with each run of entries of one hash, of two entries or more.
template <class RunFn>
void ForEachRun(std::vector<Entry>& entries, RunFn run) {
  SortEntries(entries);
  for (std::size_t start = 0; start < entries.size();) {
    std::size_t end = start + 1;
    while (end < entries.size() && entries[end].Hash == entries[start].Hash) ++end;
    if (end - start > 1) run(std::span<const Entry>(entries.data() + start, end - start));
    start = end;
  }
}

// Users whose keys are equal, linked to the first user of their key. `keys`
// gives a user's keys (at most two, by their tags), and only a key of tag 0
// is the one others are linked to: the name check links a login to a real
// name, never to another login.
template <class KeysFn>
void LinkEqualKeys(std::size_t users, LinkCheck check, KeysFn keys, std::vector<Link>& links) {
  std::vector<Entry> entries;
  entries.reserve(users);
  std::string key[2];
  for (std::uint32_t user = 0; user < users; ++user) {
    const int count = keys(user, key);
    for (int tag = 0; tag < count; ++tag)
      if (!key[tag].empty()) entries.push_back(Entry{HashOf(key[tag]), user, static_cast<std::uint32_t>(tag)});
  }
  ForEachRun(entries, [&](std::span<const Entry> run) {
    // The keys of the run, made again: two keys of one hash are not always
    // one key.
    struct Distinct {
      std::string Key;
      std::uint32_t Anchor = UINT32_MAX;
    };
    std::vector<Distinct> distinct;
    std::vector<std::size_t> of(run.size());
    std::string made[2];
    for (std::size_t i = 0; i < run.size(); ++i) {
      keys(run[i].User, made);
      const std::string& text = made[run[i].Tag];
      std::size_t d = 0;
      while (d < distinct.size() && distinct[d].Key != text) ++d;
      if (d == distinct.size()) distinct.push_back(Distinct{text});
      if (run[i].Tag == 0 && distinct[d].Anchor == UINT32_MAX) distinct[d].Anchor = run[i].User;
      of[i] = d;
    }
    for (std::size_t i = 0; i < run.size(); ++i) {
      const std::uint32_t anchor = distinct[of[i]].Anchor;
      if (anchor != UINT32_MAX) AddLink(links, anchor, run[i].User, check);
    }
  });
}

// Phone numbers by their digits: within the key of their last digits, each
// distinct number is linked to every distinct number before it that is the
// same number by the phone rule.
void LinkPhoneDigits(const UserStore& store, std::vector<Link>& links) {
  std::vector<Entry> entries;
  entries.reserve(store.Size());
  std::string digits;
  for (std::uint32_t user = 0; user < store.Size(); ++user) {
    PhoneDigitsInto(store.Field(user, PhoneField), digits);
    if (digits.empty()) continue;
    // Fewer digits than an end needs: only the same digits are the number.
    const std::string_view key = digits.size() >= ShortestPhoneEnd
                                     ? std::string_view(digits).substr(digits.size() - ShortestPhoneEnd)
                                     : std::string_view(digits);
    entries.push_back(Entry{HashOf(key), user, static_cast<std::uint32_t>(digits.size() >= ShortestPhoneEnd)});
  }
  ForEachRun(entries, [&](std::span<const Entry> run) {
    // The run's numbers, by their digits: the users of one number are linked
    // to its first user, and a number to every longer number of the run that
    // ends in it (two numbers of one length are one only when equal).
    std::vector<std::pair<std::string, std::uint32_t>> numbers;
    numbers.reserve(run.size());
    for (const Entry& entry : run) {
      PhoneDigitsInto(store.Field(entry.User, PhoneField), digits);
      numbers.emplace_back(digits, entry.User);
    }
    std::sort(numbers.begin(), numbers.end(), [](const auto& a, const auto& b) {
      return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a < b;
    });
    std::vector<std::size_t> firsts;  // the first place of each distinct number
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (i > 0 && numbers[i].first == numbers[i - 1].first) {
        AddLink(links, numbers[firsts.back()].second, numbers[i].second, LinkCheck::ExtraPhone);
        continue;
      }
      firsts.push_back(i);
    }
    for (std::size_t x = 0; x < firsts.size(); ++x)
      for (std::size_t y = x + 1; y < firsts.size(); ++y) {
        const auto& shorter = numbers[firsts[x]];
        const auto& longer = numbers[firsts[y]];
        if (shorter.first.size() == longer.first.size()) continue;
        if (SamePhoneDigits(shorter.first, longer.first))
          AddLink(links, shorter.second, longer.second, LinkCheck::ExtraPhone);
      }
  });
}

// --- The similar check -------------------------------------------------------

// Every user's name keys (his login's and his real name's), made once for
// the name check and the similar check.
class UserNameKeys {
 public:
  explicit UserNameKeys(const UserStore& store) {
    offsets_.reserve(store.Size() * 2 + 1);
    offsets_.push_back(0);
    std::string key;
    for (std::uint32_t user = 0; user < store.Size(); ++user)
      for (UserField field : {Login, RealName}) {
        NameKeyInto(store.Field(user, field), key);
        arena_ += key;
        offsets_.push_back(arena_.size());
      }
  }
  std::string_view Of(std::uint32_t user, std::uint32_t field) const {
    const std::size_t i = std::size_t{user} * 2 + field;
    return std::string_view(arena_).substr(offsets_[i], offsets_[i + 1] - offsets_[i]);
  }

 private:
  std::string arena_;
  std::vector<std::size_t> offsets_;
};

// The distinct name keys of five characters or more, each with the first two
// users who have it.
struct NameKeys {
  struct Key {
    std::string_view Text;
    std::uint32_t First, Second;  // users; Second == First when one alone
  };
  std::vector<Key> Keys;
};

NameKeys DistinctNameKeys(std::size_t users, const UserNameKeys& name_keys, std::vector<Link>& links) {
  std::vector<Entry> entries;
  entries.reserve(users * 2);
  for (std::uint32_t user = 0; user < users; ++user)
    for (std::uint32_t field : {0u, 1u}) {
      const std::string_view key = name_keys.Of(user, field);
      if (key.size() >= ShortestSimilarName) entries.push_back(Entry{HashOf(key), user, field});
    }
  SortEntries(entries);
  NameKeys keys;
  std::vector<std::size_t> here;
  for (std::size_t start = 0; start < entries.size();) {
    std::size_t end = start + 1;
    while (end < entries.size() && entries[end].Hash == entries[start].Hash) ++end;
    // One hash, mostly one key; another key of the hash becomes a key of
    // its own.
    here.clear();
    for (std::size_t i = start; i < end; ++i) {
      const Entry& entry = entries[i];
      const std::string_view key = name_keys.Of(entry.User, entry.Tag);
      std::size_t found = keys.Keys.size();
      for (std::size_t k : here)
        if (keys.Keys[k].Text == key) found = k;
      if (found == keys.Keys.size()) {
        keys.Keys.push_back(NameKeys::Key{key, entry.User, entry.User});
        here.push_back(found);
        continue;
      }
      NameKeys::Key& known = keys.Keys[found];
      if (entry.User == known.First) continue;
      // Users of one name key are the same name by the similar rule too.
      AddLink(links, known.First, entry.User, LinkCheck::Similar);
      if (known.Second == known.First) known.Second = entry.User;
    }
    start = end;
  }
  return keys;
}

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

void NeighbourhoodHashes(std::string_view text, std::vector<std::uint64_t>& out) {
  if (text.size() > LongestKey) text = text.substr(0, LongestKey);
  const std::size_t n = text.size();
  std::uint64_t prefix[LongestKey + 1];
  prefix[0] = 0;
  for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] * HashBase + static_cast<unsigned char>(text[i]);
  out.clear();
  out.push_back(Mix(prefix[n] ^ n));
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

// Pairs of distinct keys one edit apart share a member of their deletion
// neighbourhoods. Most members belong to one key alone: a first pass over
// the neighbourhoods finds the hashes that occur more than once, and only
// the members of those are sorted and compared.
void LinkSimilarNames(const NameKeys& keys, std::vector<Link>& links) {
  std::size_t members = 0;
  for (const NameKeys::Key& key : keys.Keys) members += key.Text.size() + 1;
  TwiceFilter filter(members);
  std::vector<std::uint64_t> hashes;
  for (const NameKeys::Key& key : keys.Keys) {
    NeighbourhoodHashes(key.Text, hashes);
    for (std::uint64_t hash : hashes) filter.Add(hash);
  }
  std::vector<Entry> entries;
  for (std::uint32_t k = 0; k < keys.Keys.size(); ++k) {
    NeighbourhoodHashes(keys.Keys[k].Text, hashes);
    for (std::uint64_t hash : hashes)
      if (filter.Twice(hash)) entries.push_back(Entry{hash, k, 0});
  }
  ForEachRun(entries, [&](std::span<const Entry> run) {
    for (std::size_t i = 0; i < run.size(); ++i)
      for (std::size_t j = i + 1; j < run.size(); ++j) {
        const std::uint32_t a = run[i].User, b = run[j].User;
        if (a == b || !WithinOneEdit(keys.Keys[a].Text, keys.Keys[b].Text)) continue;
        const NameKeys::Key& ka = keys.Keys[a];
        const NameKeys::Key& kb = keys.Keys[b];
        // One user may hold both keys (his login and his real name).
        const std::uint32_t other = kb.First != ka.First ? kb.First : kb.Second;
        if (other != ka.First) {
          AddLink(links, ka.First, other, LinkCheck::Similar);
        } else if (ka.Second != ka.First) {
          AddLink(links, ka.Second, kb.First, LinkCheck::Similar);
        }
      }
  });
}

// --- Groups --------------------------------------------------------------------

std::uint64_t PairKey(const Link& link) { return static_cast<std::uint64_t>(link.A) << 32 | link.B; }

// A link an extra check made that a check of the same field (or the name
// check, for `similar`) made between the same two users is dropped; the
// links are left by their pairs, each link once.
void DropRepeatedLinks(std::vector<Link>& links) {
  std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) {
    return PairKey(a) != PairKey(b) ? PairKey(a) < PairKey(b) : a.Check < b.Check;
  });
  std::vector<Link> kept;
  kept.reserve(links.size());
  for (std::size_t start = 0; start < links.size();) {
    std::size_t end = start + 1;
    while (end < links.size() && PairKey(links[end]) == PairKey(links[start])) ++end;
    bool made[LinkCheckCount] = {};
    for (std::size_t i = start; i < end; ++i) made[static_cast<std::size_t>(links[i].Check)] = true;
    auto has = [&](LinkCheck check) { return made[static_cast<std::size_t>(check)]; };
    for (std::size_t i = start; i < end; ++i) {
      const LinkCheck check = links[i].Check;
      if (i > start && links[i - 1].Check == check) continue;
      const bool repeated = (check == LinkCheck::ExtraName && has(LinkCheck::RealName)) ||
                            (check == LinkCheck::Similar && (has(LinkCheck::RealName) || has(LinkCheck::ExtraName))) ||
                            (check == LinkCheck::ExtraPhone && has(LinkCheck::Phone)) ||
                            (check == LinkCheck::ExtraAddress && has(LinkCheck::Address));
      if (!repeated) kept.push_back(links[i]);
    }
    start = end;
  }
  links = std::move(kept);
}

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

std::vector<DuplicateGroup> GroupsOf(const UserStore& store, const std::vector<Link>& links) {
  UnionFind sets(store.Size());
  for (const Link& link : links) sets.Join(link.A, link.B);
  // Each group's users, in the base's order; the groups by their first.
  std::vector<std::uint32_t> linked;
  for (const Link& link : links) {
    linked.push_back(link.A);
    linked.push_back(link.B);
  }
  std::sort(linked.begin(), linked.end());
  linked.erase(std::unique(linked.begin(), linked.end()), linked.end());
  std::vector<DuplicateGroup> groups;
  std::vector<std::uint32_t> group_of_root(store.Size(), UINT32_MAX);
  std::vector<std::uint32_t> place(store.Size(), 0);
  for (std::uint32_t user : linked) {
    std::uint32_t& group = group_of_root[sets.Find(user)];
    if (group == UINT32_MAX) {
      group = static_cast<std::uint32_t>(groups.size());
      groups.emplace_back();
    }
    place[user] = static_cast<std::uint32_t>(groups[group].Members.size());
    groups[group].Members.push_back(GroupMember{store.Number(user), std::string(store.Field(user, Login)),
                                                std::string(store.Field(user, RealName))});
  }
  for (const Link& link : links) {
    DuplicateGroup& group = groups[group_of_root[sets.Find(link.A)]];
    if (group.Links.empty() || group.Links.back().A != place[link.A] || group.Links.back().B != place[link.B])
      group.Links.push_back(GroupLink{place[link.A], place[link.B], {}});
    group.Links.back().Checks.push_back(link.Check);
  }
  for (DuplicateGroup& group : groups)
    std::sort(group.Links.begin(), group.Links.end(),
              [](const GroupLink& a, const GroupLink& b) { return a.A != b.A ? a.A < b.A : a.B < b.B; });
  return groups;
}

}  // namespace

std::string_view LinkWords(LinkCheck check) {
  switch (check) {
    case LinkCheck::RealName:
      return "same real name";
    case LinkCheck::Phone:
      return "same phone number";
    case LinkCheck::Address:
      return "same address";
    case LinkCheck::ExtraName:
      return InfoOf(ExtraCheck::Name).Link;
    case LinkCheck::ExtraPhone:
      return InfoOf(ExtraCheck::Phone).Link;
    case LinkCheck::ExtraAddress:
      return InfoOf(ExtraCheck::Address).Link;
    case LinkCheck::Email:
      return InfoOf(ExtraCheck::Email).Link;
    case LinkCheck::Ip:
      return InfoOf(ExtraCheck::Ip).Link;
    case LinkCheck::Similar:
      return InfoOf(ExtraCheck::Similar).Link;
  }
  return "";
}

DuplicateReport FindDuplicateGroups(UserBase& base, UserBaseFields kept, ExtraCheckSet extra,
                                    const DuplicateProgress& progress, FieldsAsked asked) {
  DuplicateReport report;
  UserStore store;
  for (std::span<const BaseUser> block = base.NextBlock(); !block.empty(); block = base.NextBlock()) {
    for (const BaseUser& user : block) {
      store.Add(user);
      if (progress && store.Size() % 65536 == 0) progress("reading", store.Size());
    }
  }
  report.Users = store.Size();
  if (progress) progress("reading", store.Size());

  if (!kept.Phone) report.Skipped.emplace_back("phone");
  if (!kept.Address) report.Skipped.emplace_back("address");
  if (extra.Has(ExtraCheck::Email) && !kept.Email) report.Skipped.emplace_back("e-mail");
  if (extra.Has(ExtraCheck::Ip) && !kept.Ip) report.Skipped.emplace_back("IP");
  if (!asked.RealName) report.NotAsked.emplace_back("real name");
  if (kept.Phone && !asked.Phone) report.NotAsked.emplace_back("phone");
  if (kept.Address && !asked.Address) report.NotAsked.emplace_back("address");
  const bool compare_phone = kept.Phone && asked.Phone;
  const bool compare_address = kept.Address && asked.Address;
  if (!compare_phone) extra.Remove(ExtraCheck::Phone);
  if (!compare_address) extra.Remove(ExtraCheck::Address);
  if (!kept.Email) extra.Remove(ExtraCheck::Email);
  if (!kept.Ip) extra.Remove(ExtraCheck::Ip);

  const std::size_t users = store.Size();
  std::vector<Link> links;
  auto cased = [&](UserField field) {
    return [&store, field](std::uint32_t user, std::string* key) {
      key[0] = NameCase(store.Field(user, field)).Str();
      return 1;
    };
  };
  auto step = [&](std::string_view phase) {
    if (progress) progress(phase, users);
  };
  if (asked.RealName) {
    step("linking real names");
    LinkEqualKeys(users, LinkCheck::RealName, cased(RealName), links);
  }
  if (compare_phone) {
    step("linking phone numbers");
    LinkEqualKeys(users, LinkCheck::Phone, cased(PhoneField), links);
  }
  if (compare_address) {
    step("linking addresses");
    LinkEqualKeys(users, LinkCheck::Address, cased(AddressField), links);
  }
  std::unique_ptr<UserNameKeys> name_keys;
  if (extra.Has(ExtraCheck::Name) || extra.Has(ExtraCheck::Similar)) {
    step("making name keys");
    name_keys = std::make_unique<UserNameKeys>(store);
  }
  if (extra.Has(ExtraCheck::Name)) {
    step("linking names");
    // A real name against real names, and a login against real names.
    LinkEqualKeys(
        users, LinkCheck::ExtraName,
        [&](std::uint32_t user, std::string* key) {
          key[0] = name_keys->Of(user, 1);
          key[1] = name_keys->Of(user, 0);
          return 2;
        },
        links);
  }
  if (extra.Has(ExtraCheck::Phone)) {
    step("linking phone digits");
    LinkPhoneDigits(store, links);
  }
  if (extra.Has(ExtraCheck::Address)) {
    step("linking address keys");
    LinkEqualKeys(
        users, LinkCheck::ExtraAddress,
        [&](std::uint32_t user, std::string* key) {
          AddressKeyInto(store.Field(user, AddressField), key[0]);
          return 1;
        },
        links);
  }
  if (extra.Has(ExtraCheck::Email)) {
    step("linking e-mail addresses");
    LinkEqualKeys(
        users, LinkCheck::Email,
        [&](std::uint32_t user, std::string* key) {
          key[0] = EmailKey(store.Field(user, EmailField));
          return 1;
        },
        links);
  }
  if (extra.Has(ExtraCheck::Ip)) {
    step("linking IP addresses");
    LinkEqualKeys(
        users, LinkCheck::Ip,
        [&](std::uint32_t user, std::string* key) {
          key[0] = IpKey(store.Field(user, IpField));
          return 1;
        },
        links);
  }
  if (extra.Has(ExtraCheck::Similar)) {
    step("linking similar names");
    const NameKeys keys = DistinctNameKeys(users, *name_keys, links);
    LinkSimilarNames(keys, links);
  }
  step("grouping");
  DropRepeatedLinks(links);
  report.Groups = GroupsOf(store, links);
  return report;
}
