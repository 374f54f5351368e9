#include "app/checks/duplicate_groups.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <numeric>
#include <span>

#include "app/checks/match_keys.h"
#include "app/checks/one_edit.h"
#include "kit/common/text.h"

namespace {

// --- The users, as read --------------------------------------------------

constexpr std::size_t LongestField = 255;

enum UserField { Login, RealName, PhoneField, AddressField, EmailField, IpField, FieldCount };

// Every user's fields, in two buffers: the search keeps the whole base, and
// one allocation per user would cost more than the fields. The names go to
// the report; the other fields are kept while the links are made.
class UserStore {
 public:
  UserStore() : names_(std::make_shared<ReportedNames>()) {}
  void Add(const BaseUser& user) {
    names_->Add(user.UserNumber, user.Name, user.RealName);
    Stored stored;
    stored.Offset = arena_.size();
    const std::string_view fields[OtherFields] = {user.Phone, user.Address, user.Email, user.Ip};
    for (std::size_t i = 0; i < OtherFields; ++i) {
      const std::string_view field = fields[i].substr(0, LongestField);
      stored.Length[i] = static_cast<std::uint8_t>(field.size());
      arena_ += field;
    }
    users_.push_back(stored);
  }
  std::size_t Size() const { return names_->Size(); }
  std::int32_t Number(std::uint32_t user) const { return names_->Member(user).Number; }
  std::string_view Field(std::uint32_t user, UserField field) const {
    if (field == Login) return names_->Member(user).Login;
    if (field == RealName) return names_->Member(user).RealName;
    const Stored& stored = users_[user];
    std::size_t offset = stored.Offset;
    const std::size_t which = field - PhoneField;
    for (std::size_t i = 0; i < which; ++i) offset += stored.Length[i];
    return std::string_view(arena_).substr(offset, stored.Length[which]);
  }
  GroupMember Member(std::uint32_t user) const { return names_->Member(user); }
  void DropOtherFields() {
    std::string().swap(arena_);  // its room given back, not kept
    std::vector<Stored>().swap(users_);
  }
  const std::shared_ptr<ReportedNames>& Names() const { return names_; }

 private:
  static constexpr std::size_t OtherFields = FieldCount - PhoneField;
  struct Stored {
    std::uint64_t Offset = 0;
    std::uint8_t Length[OtherFields] = {};
  };
  std::shared_ptr<ReportedNames> names_;
  std::string arena_;
  std::vector<Stored> users_;
};

}  // namespace

void ReportedNames::Add(std::int32_t number, std::string_view login, std::string_view real_name) {
  login = login.substr(0, LongestField);
  real_name = real_name.substr(0, LongestField);
  users_.push_back(
      User{text_.size(), number, static_cast<std::uint8_t>(login.size()), static_cast<std::uint8_t>(real_name.size())});
  text_ += login;
  text_ += real_name;
}

GroupMember ReportedNames::Member(std::uint32_t user) const {
  const User& stored = users_[user];
  const std::string_view text(text_);
  return GroupMember{stored.Number, text.substr(stored.Offset, stored.LoginLength),
                     text.substr(stored.Offset + stored.LoginLength, stored.RealNameLength)};
}

namespace {

// --- Keys ------------------------------------------------------------------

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

// --- What the checks find ------------------------------------------------------

struct Link {
  std::uint32_t A, B;  // A < B
  LinkCheck Check;
};

std::uint64_t PairKey(const Link& link) { return static_cast<std::uint64_t>(link.A) << 32 | link.B; }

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
void UsersOf(std::span<const Entry> run, std::vector<std::uint32_t>& users) {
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

// --- Phone numbers by their digits ---------------------------------------------

// Equal digits are one number, and link their users; a number that is the
// end of a longer one (ShortestPhoneEnd digits or more) is near it. Only
// numbers shorter than the longest can be such an end: they are kept, and
// the ends of each user's number looked up among them, one length at a
// time, and only the lengths some number has.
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
        shorter.push_back(
            Number{run[0].Hash, numbers.size(), static_cast<std::uint32_t>(digits.size()), found.Keep(users)});
        numbers += digits;
      });
  std::vector<Entry>().swap(entries);
  if (shorter.empty()) return;
  std::sort(shorter.begin(), shorter.end(), [](const Number& a, const Number& b) { return a.Hash < b.Hash; });
  for (std::uint32_t user = 0; user < store.Size(); ++user) {
    PhoneDigitsInto(store.Field(user, PhoneField), digits);
    for (std::size_t length = ShortestPhoneEnd; length < digits.size(); ++length) {
      if (!lengths[length]) continue;
      const std::string_view end = std::string_view(digits).substr(digits.size() - length);
      const std::uint64_t hash = HashOf(end);
      auto at = std::lower_bound(shorter.begin(), shorter.end(), hash,
                                 [](const Number& number, std::uint64_t h) { return number.Hash < h; });
      for (; at != shorter.end() && at->Hash == hash; ++at)
        if (std::string_view(numbers).substr(at->Offset, at->Length) == end)
          found.NearTo(at->Users, user, LinkCheck::ExtraPhone);
    }
  }
}

// --- The name keys: the name check and the similar check ------------------------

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

// --- The similar check's near links ----------------------------------------------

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

// Pairs of distinct keys one edit apart share a member of their deletion
// neighbourhoods: a key is the other without one character, or the two
// without one character each are one text. The members are taken one
// length at a time (those of length m are the keys of m characters and the
// keys of m + 1 shortened), so that each pass is small. Most members belong
// to one key alone: a first pass finds the hashes that occur more than
// once, and only the members of those are sorted and compared. Within one
// member, a key that is the member itself is compared with every other key
// of it; keys shortened to it each with the next SimilarComparedPerForm of
// them only.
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

// --- Groups --------------------------------------------------------------------

// A link an extra check made that a check of the same field (or the name
// check, for `similar`) made between the same two users is dropped; the
// links are left by their pairs, each link once.
void DropRepeatedLinks(std::deque<Link>& links) {
  std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) {
    return PairKey(a) != PairKey(b) ? PairKey(a) < PairKey(b) : a.Check < b.Check;
  });
  std::size_t kept = 0;
  for (std::size_t start = 0; start < links.size();) {
    std::size_t end = start + 1;
    while (end < links.size() && PairKey(links[end]) == PairKey(links[start])) ++end;
    bool made[LinkCheckCount] = {};
    for (std::size_t i = start; i < end; ++i) made[static_cast<std::size_t>(links[i].Check)] = true;
    auto has = [&](LinkCheck check) { return made[static_cast<std::size_t>(check)]; };
    for (std::size_t i = start; i < end; ++i) {
      const Link link = links[i];
      if (i > start && links[i - 1].Check == link.Check) continue;
      const bool repeated =
          (link.Check == LinkCheck::ExtraName && has(LinkCheck::RealName)) ||
          (link.Check == LinkCheck::Similar && (has(LinkCheck::RealName) || has(LinkCheck::ExtraName))) ||
          (link.Check == LinkCheck::ExtraPhone && has(LinkCheck::Phone)) ||
          (link.Check == LinkCheck::ExtraAddress && has(LinkCheck::Address));
      if (!repeated) links[kept++] = link;
    }
    start = end;
  }
  links.resize(kept);
}

// The check whose shared value makes another's of the same users say
// nothing more: as for a pair.
bool Outweighs(LinkCheck stronger, LinkCheck weaker) {
  switch (weaker) {
    case LinkCheck::ExtraName:
      return stronger == LinkCheck::RealName;
    case LinkCheck::Similar:
      return stronger == LinkCheck::RealName || stronger == LinkCheck::ExtraName;
    case LinkCheck::ExtraPhone:
      return stronger == LinkCheck::Phone;
    case LinkCheck::ExtraAddress:
      return stronger == LinkCheck::Address;
    default:
      return false;
  }
}

// Shared values of the same users as a value of a check that outweighs
// theirs are dropped.
void DropRepeatedShared(Found& found) {
  auto users_of = [&](const SharedUsers& shared) {
    return std::span<const std::uint32_t>(found.Pool.data() + shared.Begin, shared.End - shared.Begin);
  };
  auto same_users = [&](const SharedUsers& a, const SharedUsers& b) {
    const auto x = users_of(a), y = users_of(b);
    return a.OthersBegin - a.Begin == b.OthersBegin - b.Begin && std::equal(x.begin(), x.end(), y.begin(), y.end());
  };
  std::vector<std::pair<std::uint64_t, std::size_t>> by_users;
  for (std::size_t i = 0; i < found.Shared.size(); ++i) {
    std::uint64_t hash = 0;
    for (std::uint32_t user : users_of(found.Shared[i])) hash = Mix(hash ^ user);
    by_users.emplace_back(hash, i);
  }
  std::sort(by_users.begin(), by_users.end());
  std::vector<bool> dropped(found.Shared.size(), false);
  for (std::size_t start = 0; start < by_users.size();) {
    std::size_t end = start + 1;
    while (end < by_users.size() && by_users[end].first == by_users[start].first) ++end;
    for (std::size_t i = start; i < end; ++i)
      for (std::size_t j = start; j < end; ++j) {
        const SharedUsers& weaker = found.Shared[by_users[i].second];
        const SharedUsers& stronger = found.Shared[by_users[j].second];
        if (i != j && Outweighs(stronger.Check, weaker.Check) && same_users(weaker, stronger))
          dropped[by_users[i].second] = true;
      }
    start = end;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < found.Shared.size(); ++i)
    if (!dropped[i]) found.Shared[kept++] = found.Shared[i];
  found.Shared.resize(kept);
}

void MakeGroups(const UserStore& store, Found& found, DuplicateReport& report) {
  DropRepeatedLinks(found.Pairs);
  DropRepeatedShared(found);
  const std::size_t users = store.Size();
  UnionFind& sets = found.Sets;
  // Each group's users, in the base's order; the groups by their first.
  std::vector<std::uint32_t> size(users, 0);
  for (std::uint32_t user = 0; user < users; ++user) ++size[sets.Find(user)];
  std::vector<std::uint32_t> group_of_root(users, UINT32_MAX);
  std::vector<std::uint32_t> place(users, 0);
  for (std::uint32_t user = 0; user < users; ++user) {
    const std::uint32_t root = sets.Find(user);
    if (size[root] < 2) continue;
    std::uint32_t& group = group_of_root[root];
    if (group == UINT32_MAX) {
      group = static_cast<std::uint32_t>(report.Groups.size());
      report.Groups.emplace_back();
      report.Groups.back().Members.reserve(size[root]);
    }
    place[user] = static_cast<std::uint32_t>(report.Groups[group].Members.size());
    report.Groups[group].Members.push_back(store.Member(user));
  }
  std::vector<std::uint32_t>().swap(size);
  // The pairs, by their users: within a group, or near pairs of their own.
  for (std::size_t start = 0; start < found.Pairs.size();) {
    std::size_t end = start + 1;
    while (end < found.Pairs.size() && PairKey(found.Pairs[end]) == PairKey(found.Pairs[start])) ++end;
    const Link& link = found.Pairs[start];
    LinkChecks checks;
    for (std::size_t i = start; i < end; ++i) checks.Add(found.Pairs[i].Check);
    const std::uint32_t root = sets.Find(link.A);
    if (root == sets.Find(link.B)) {
      report.Groups[group_of_root[root]].Links.push_back(GroupLink{place[link.A], place[link.B], checks});
    } else {
      report.Pairs.push_back(NearPair{link.A, link.B, checks});
    }
    start = end;
  }
  for (const SharedUsers& shared : found.Shared) {
    DuplicateGroup& group = report.Groups[group_of_root[sets.Find(shared.Shown)]];
    SharedValue value{shared.Check, shared.Value, {}, {}};
    for (std::size_t i = shared.Begin; i < shared.End; ++i)
      (i < shared.OthersBegin ? value.Members : value.Others).push_back(place[found.Pool[i]]);
    group.Shared.push_back(std::move(value));
  }
  for (DuplicateGroup& group : report.Groups) {
    std::sort(group.Links.begin(), group.Links.end(),
              [](const GroupLink& a, const GroupLink& b) { return a.A != b.A ? a.A < b.A : a.B < b.B; });
    std::stable_sort(group.Shared.begin(), group.Shared.end(), [](const SharedValue& a, const SharedValue& b) {
      return a.Members.front() != b.Members.front() ? a.Members.front() < b.Members.front() : a.Check < b.Check;
    });
  }
  std::deque<Link>().swap(found.Pairs);
  report.Names = store.Names();
  report.SimilarNotCompared = found.SimilarNotCompared;
  report.NearNotLinked = found.NearNotLinked;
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
                                    const DuplicateProgress& progress, FieldsAsked asked, dos::TextCharset charset) {
  DuplicateReport report;
  report.Charset = charset;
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
  Found found(store);
  auto cased = [&](UserField field) {
    return [&store, field](std::uint32_t user, std::string& key) { key = NameCase(store.Field(user, field)).Str(); };
  };
  auto step = [&](std::string_view phase) {
    if (progress) progress(phase, users);
  };
  if (asked.RealName) {
    step("linking real names");
    if (charset == dos::TextCharset::Utf8) {
      LinkEqualKeys(
          store, LinkCheck::RealName, RealName,
          [&store](std::uint32_t user, std::string& key) {
            key = dos::FoldedName(store.Field(user, RealName), dos::TextCharset::Utf8);
          },
          found);
    } else {
      LinkEqualKeys(store, LinkCheck::RealName, RealName, cased(RealName), found);
    }
  }
  if (compare_phone) {
    step("linking phone numbers");
    LinkEqualKeys(store, LinkCheck::Phone, PhoneField, cased(PhoneField), found);
  }
  if (compare_address) {
    step("linking addresses");
    LinkEqualKeys(store, LinkCheck::Address, AddressField, cased(AddressField), found);
  }
  const bool name = extra.Has(ExtraCheck::Name), similar = extra.Has(ExtraCheck::Similar);
  if (extra.Has(ExtraCheck::Phone)) {
    step("linking phone digits");
    LinkPhoneDigits(store, found);
  }
  if (extra.Has(ExtraCheck::Address)) {
    step("linking address keys");
    LinkEqualKeys(
        store, LinkCheck::ExtraAddress, AddressField,
        [&](std::uint32_t user, std::string& key) { AddressKeyInto(store.Field(user, AddressField), key); }, found);
  }
  if (extra.Has(ExtraCheck::Email)) {
    step("linking e-mail addresses");
    LinkEqualKeys(
        store, LinkCheck::Email, EmailField,
        [&](std::uint32_t user, std::string& key) { key = EmailKey(store.Field(user, EmailField)); }, found);
  }
  if (extra.Has(ExtraCheck::Ip)) {
    step("linking IP addresses");
    LinkEqualKeys(
        store, LinkCheck::Ip, IpField,
        [&](std::uint32_t user, std::string& key) { key = IpKey(store.Field(user, IpField)); }, found);
  }
  // The fields but the names are no longer needed: the name checks, the
  // largest, run without them.
  store.DropOtherFields();
  if (name || similar) {
    step(name ? "linking names" : "linking similar names");
    const SimilarKeys similar_keys = LinkNameKeys(store, name, similar, found);
    if (similar) {
      step("linking similar names");
      LinkSimilarNames(similar_keys, found);
    }
  }
  step("grouping");
  MakeGroups(store, found, report);
  return report;
}

DuplicateReport LinksOfUser(const DuplicateReport& report, std::int32_t number) {
  DuplicateReport his;
  his.Charset = report.Charset;
  his.Users = report.Users;
  his.Skipped = report.Skipped;
  his.NotAsked = report.NotAsked;
  his.SimilarNotCompared = report.SimilarNotCompared;
  his.NearNotLinked = report.NearNotLinked;
  for (const DuplicateGroup& group : report.Groups) {
    std::vector<bool> named(group.Members.size(), false);
    bool in = false;
    for (std::size_t i = 0; i < group.Members.size(); ++i)
      if (group.Members[i].Number == number) in = named[i] = true;
    if (!in) continue;
    auto is_his = [&](std::size_t place) { return group.Members[place].Number == number; };
    DuplicateGroup mine;
    for (const GroupLink& link : group.Links)
      if (is_his(link.A) || is_his(link.B)) {
        mine.Links.push_back(link);
        named[link.A] = named[link.B] = true;
      }
    for (const SharedValue& shared : group.Shared) {
      const bool member = std::any_of(shared.Members.begin(), shared.Members.end(), is_his);
      const bool other = std::any_of(shared.Others.begin(), shared.Others.end(), is_his);
      if (!member && !other) continue;
      SharedValue value = shared;
      // One of the others is linked to the members alone.
      if (!member)
        value.Others.erase(
            std::remove_if(value.Others.begin(), value.Others.end(), [&](std::size_t place) { return !is_his(place); }),
            value.Others.end());
      for (std::size_t place : value.Members) named[place] = true;
      for (std::size_t place : value.Others) named[place] = true;
      mine.Shared.push_back(std::move(value));
    }
    // The members named, in their order, and the places anew.
    std::vector<std::size_t> new_place(group.Members.size(), 0);
    for (std::size_t i = 0; i < group.Members.size(); ++i)
      if (named[i]) {
        new_place[i] = mine.Members.size();
        mine.Members.push_back(group.Members[i]);
      }
    for (GroupLink& link : mine.Links) {
      link.A = new_place[link.A];
      link.B = new_place[link.B];
    }
    for (SharedValue& value : mine.Shared) {
      for (std::size_t& place : value.Members) place = new_place[place];
      for (std::size_t& place : value.Others) place = new_place[place];
    }
    his.Groups.push_back(std::move(mine));
  }
  his.Names = report.Names;
  for (const NearPair& pair : report.Pairs)
    if (report.User(pair.A).Number == number || report.User(pair.B).Number == number) his.Pairs.push_back(pair);
  return his;
}
