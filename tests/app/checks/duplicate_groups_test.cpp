/*
 * Searches small in-memory bases for users who share, or nearly share, a name, phone number,
 * address, e-mail or IP address. A test lists its users, Groups passes them through ListedBase to
 * FindDuplicateGroups, and Numbers and Links flatten the report into lists, so the order of
 * groups, members and links is tested too. The last test checks the groups against a comparison of
 * every pair in a generated base.
 */
#include "app/checks/duplicate_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "kit/common/text.h"

namespace {

// Filled by position, with the address before the phone number. Trailing fields left out become
// empty strings, which must link nobody.
struct User {
  std::int32_t Number;
  std::string Login, RealName, Address, Phone, Email, Ip;
};

// A base of the users given, one at a time.
class ListedBase final : public UserBase {
 public:
  explicit ListedBase(std::vector<User> users) : users_(std::move(users)) {}
  // Nothing sets next_ back, so a base serves one search; a second search over the same users
  // needs a new ListedBase.
  bool Next(BaseUser& user) override {
    if (next_ == users_.size()) return false;
    const User& u = users_[next_++];
    user = BaseUser{u.Login, u.RealName, u.Address, u.Phone, u.Email, u.Ip, {}, u.Number};
    return true;
  }

 private:
  std::vector<User> users_;
  std::size_t next_ = 0;
};

constexpr UserBaseFields Everything{true, true, true, true};

DuplicateReport Groups(std::vector<User> users, ExtraCheckSet checks = ExtraCheckSet::All(),
                       UserBaseFields kept = Everything) {
  // The base ends with this call, so whatever a test reads from the report must not point into it.
  ListedBase base(std::move(users));
  return FindDuplicateGroups(base, kept, checks);
}

// The groups as lists of user numbers.
std::vector<std::vector<std::int32_t>> Numbers(const DuplicateReport& report) {
  std::vector<std::vector<std::int32_t>> out;
  for (const DuplicateGroup& group : report.Groups) {
    out.emplace_back();
    for (const GroupMember& member : group.Members) out.back().push_back(member.Number);
  }
  return out;
}

// Each link as "A-B: check, check".
std::vector<std::string> Links(const DuplicateReport& report) {
  std::vector<std::string> out;
  for (const DuplicateGroup& group : report.Groups)
    for (const GroupLink& link : group.Links) {
      // A and B are positions in Members, not user numbers: in the group 3, 4, 6, 10, 13 a link
      // from 0 to 2 prints as 3-6.
      std::string text =
          std::to_string(group.Members[link.A].Number) + "-" + std::to_string(group.Members[link.B].Number) + ":";
      for (LinkCheck check : link.Checks) text += " " + std::string(LinkWords(check));
      out.push_back(text);
    }
  return out;
}

using Ints = std::vector<std::vector<std::int32_t>>;
using Texts = std::vector<std::string>;

// Users 4 and 13 have nothing in common but meet through 6, who shares an address with one and a
// real name with the other. Case does not count in names, which ties 3 to 10. The pair 10-13
// agrees in two fields and gets one link naming both. User 1 matches nobody, yet still counts in
// Users.
TEST(DuplicateGroups, TheThreeChecksLinkInAChain) {
  const DuplicateReport report = Groups(
      {
          {1, "Sysop", "Sam Operator", "1 Board Street", "555-867-5309"},
          {3, "Replicant", "Pris Stratton", "7 Bradbury Bldg", "415-555-0199"},
          {4, "Gaff", "Eduardo Gaff", "22 Origami Lane", "310-555-0111"},
          {6, "Hunter", "Rick Deckard", "22 Origami Lane", "415-555-0199"},
          {10, "Pris", "PRIS STRATTON", "1982 Tyrell Ave", "213-555-0147"},
          {13, "Deckard2", "Rick Deckard", "1982 Tyrell Ave", "213-555-0147"},
      },
      ExtraCheckSet());
  EXPECT_EQ(Numbers(report), (Ints{{3, 4, 6, 10, 13}}));
  EXPECT_EQ(Links(report), (Texts{"3-6: same phone number", "3-10: same real name", "4-6: same address",
                                  "6-13: same real name", "10-13: same phone number same address"}));
  EXPECT_EQ(report.Users, 6u);
  EXPECT_TRUE(report.Skipped.empty());
}

// Users 1 and 2 agree exactly, so the looser checks add nothing to their link. User 3 would match
// user 2 as well as user 1, but no 2-3 link is expected, since user 1 already ties them together.
TEST(DuplicateGroups, AnExtraCheckDoesNotRepeatALinkOfItsField) {
  const DuplicateReport report = Groups({
      {1, "Blade", "Rick Deckard", "", "213-555-0147"},
      {2, "Hunter", "Rick Deckard", "", "213-555-0147"},
      {3, "Runner", "Deckard, Rick", "", "(213) 555-0147"},
  });
  EXPECT_EQ(Links(report),
            (Texts{"1-2: same real name same phone number", "1-3: similar real name similar phone number"}));
}

// 2125550199 and 4155550199 differ and neither ends the other, so the first two users alone form
// no group. 5550199 ends both: user 3 brings them together, still without a link from 1 to 2.
TEST(DuplicateGroups, ANumberEndingAnotherJoinsThemButTwoAreaCodesDoNot) {
  const ExtraCheckSet phone = [] {
    ExtraCheckSet set;
    set.Add(ExtraCheck::Phone);
    return set;
  }();
  EXPECT_TRUE(Groups({{1, "A", "", "", "212-555-0199"}, {2, "B", "", "", "415-555-0199"}}, phone).Groups.empty());
  const DuplicateReport report =
      Groups({{1, "A", "", "", "212-555-0199"}, {2, "B", "", "", "415-555-0199"}, {3, "C", "", "", "555 0199"}}, phone);
  EXPECT_EQ(Numbers(report), (Ints{{1, 2, 3}}));
  EXPECT_EQ(Links(report), (Texts{"1-3: similar phone number", "2-3: similar phone number"}));
}

// Users 1 and 2 are one letter apart in the real name, 1 and 4 in the login, so 2 and 4 meet
// through 1. Pat is two letters short of patty and stays out. The login of user 5 has the words of
// user 6's real name.
TEST(DuplicateGroups, NamesOneLetterApartAndLoginsAgainstRealNames) {
  const DuplicateReport report = Groups({
      {1, "patty", "PATTY SMITH", "", ""},
      {2, "psmith", "PATY SMITH", "", ""},
      {3, "Pat", "Pat Jones", "", ""},
      {4, "Patti", "Someone Else", "", ""},
      {5, "Roy Batty", "Nexus Six", "", ""},
      {6, "Replicant", "Batty, Roy", "", ""},
  });
  EXPECT_EQ(Numbers(report), (Ints{{1, 2, 4}, {5, 6}}));
  EXPECT_EQ(Links(report),
            (Texts{"1-2: name one letter apart", "1-4: name one letter apart", "5-6: similar real name"}));
}

TEST(DuplicateGroups, EmptyFieldsAndFieldsTheBaseDoesNotKeepLinkNobody) {
  const std::vector<User> users = {
      {1, "A", "", "", "", "", "127.0.0.1"},
      {2, "B", "", "", "", "", "127.0.0.1"},
      {3, "C", "Same Name", "1 Elm St", "555-0101", "x@example.com", "203.0.113.1"},
      {4, "D", "Other Name", "1 Elm St", "555-0101", "X@Example.com", "203.0.113.1"},
  };
  EXPECT_EQ(Links(Groups(users)), (Texts{"3-4: same phone number same address same e-mail same IP address"}));
  // The values are still filled in; the cleared flags alone keep users 3 and 4 apart.
  const DuplicateReport report = Groups(users, ExtraCheckSet::All(), UserBaseFields{false, false, false, false});
  EXPECT_TRUE(report.Groups.empty());
  EXPECT_EQ(report.Skipped, (std::vector<std::string>{"phone", "address", "e-mail", "IP"}));
}

// Synchronet's stock question set asks no phone and no street address, and
// the board's new-user script keeps the survey answer "A friend" in the
// address field; a board may ask no real name either.
TEST(DuplicateGroups, FieldsTheBoardDoesNotAskLinkNobody) {
  // Users 14 and 15 share the address as well, but their link is expected to name the real name
  // alone when all fields are asked, because the address already ties both to user 5.
  const std::vector<User> users = {
      {5, "Holden", "Dave Holden", "A friend", "555-0101"},
      {14, "Roy", "Roy Batty", "A Friend", "(555) 0101"},
      {15, "Batty", "Roy Batty", "a friend", "555-0101"},
  };
  struct Case {
    // The flags stand for real name, phone and address, in that order; empty braces leave all
    // three asked.
    FieldsAsked Asked;
    Texts Links;
    std::vector<std::string> NotAsked;
  } cases[] = {
      {{},
       {"5-14: same address similar phone number", "5-15: same phone number same address", "14-15: same real name"},
       {}},
      {{true, false, false}, {"14-15: same real name"}, {"phone", "address"}},
      {{true, true, false},
       {"5-14: similar phone number", "5-15: same phone number", "14-15: same real name"},
       {"address"}},
      // The name checks still compare the names.
      {{false, false, false}, {"14-15: similar real name"}, {"real name", "phone", "address"}},
  };
  for (const Case& c : cases) {
    ListedBase base(users);
    const DuplicateReport report = FindDuplicateGroups(base, Everything, ExtraCheckSet::All(), {}, c.Asked);
    EXPECT_EQ(Links(report), c.Links) << testing::PrintToString(c.NotAsked);
    EXPECT_EQ(report.NotAsked, c.NotAsked);
    EXPECT_TRUE(report.Skipped.empty());
  }
  // A field the base does not keep is named as such, not as not asked.
  ListedBase base(users);
  // With no extra check on, e-mail and IP are not named as skipped, since the three basic checks
  // do not read them.
  const DuplicateReport report =
      FindDuplicateGroups(base, UserBaseFields{false, false, false, false}, ExtraCheckSet(), {}, FieldsAsked{});
  EXPECT_EQ(report.Skipped, (std::vector<std::string>{"phone", "address"}));
  EXPECT_TRUE(report.NotAsked.empty());
}

// The search by keys finds exactly the groups that comparing every pair by
// the checks' own rules finds, on a base of near names and numbers.
TEST(DuplicateGroups, KeysFindWhatComparingEveryPairFinds) {
  std::vector<User> users;
  std::uint64_t state = 7;
  auto next = [&](std::uint32_t n) {
    // The fixed seed makes a failure repeatable. The result comes from the high bits because the
    // low bits of such a generator repeat after short periods.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33) % n;
  };
  // Words of a few letters, so that some names are alike or one letter
  // apart, by chance.
  auto word = [&](int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>('a' + next(7));
    return out;
  };
  for (std::int32_t n = 1; n <= 600; ++n) {
    User u;
    u.Number = n;
    u.Login = word(7);
    u.RealName = word(3) + (next(2) ? " " : ", ") + word(4);
    u.Phone = next(4) == 0 ? "" : std::to_string(next(3)) + "55-01" + std::to_string(next(3000));
    u.Address = std::to_string(next(6000)) + (next(2) ? " Elm Street" : " elm st.");
    u.Email = next(8) != 0 ? "" : word(3) + "@x";
    u.Ip = next(2) ? "" : "10.0." + std::to_string(next(20)) + "." + std::to_string(next(200));
    users.push_back(u);
  }
  const DuplicateReport report = Groups(users);

  // Every pair, by the rules of a run.
  std::vector<std::size_t> parent(users.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](std::size_t x) {
    while (parent[x] != x) x = parent[x];
    return x;
  };
  // The exact rule of the three basic checks: equal but for case, and no match on empty values.
  auto same = [](const std::string& a, const std::string& b) {
    return !a.empty() && NameCase(a).View() == NameCase(b).View();
  };
  std::vector<UserKeys> keys;
  for (const User& u : users)
    keys.push_back(
        KeysOf(BaseUser{u.Login, u.RealName, u.Address, u.Phone, u.Email, u.Ip, {}, u.Number}, ExtraCheckSet::All()));
  for (std::size_t a = 0; a < users.size(); ++a)
    for (std::size_t b = a + 1; b < users.size(); ++b) {
      bool linked = same(users[a].RealName, users[b].RealName) || same(users[a].Phone, users[b].Phone) ||
                    same(users[a].Address, users[b].Address);
      // Which check links a pair does not matter here, as a pair joined twice still gives the same
      // group.
      for (const ExtraCheckInfo& info : ExtraChecks) linked = linked || KeysMatch(info.Check, keys[a], keys[b]);
      if (linked) parent[find(a)] = find(b);
    }
  std::map<std::size_t, std::vector<std::int32_t>> expected;
  // Users are visited by rising number, so each expected list is sorted; the report's members must
  // be in that order too for the sets to compare equal.
  for (std::size_t a = 0; a < users.size(); ++a) expected[find(a)].push_back(users[a].Number);
  std::set<std::vector<std::int32_t>> expected_groups, found_groups;
  for (auto& [root, members] : expected)
    if (members.size() > 1) expected_groups.insert(members);
  for (const auto& group : Numbers(report)) found_groups.insert(group);
  EXPECT_EQ(found_groups, expected_groups);
  // The base makes groups of several kinds of link, and no group of all.
  std::size_t grouped = 0;
  for (const auto& group : expected_groups) grouped += group.size();
  // These bounds guard the generated base itself: with hardly any groups, or with most users
  // grouped, the comparison above would prove little.
  EXPECT_GT(grouped, 40u);
  EXPECT_LT(grouped, users.size() / 2);
  std::set<LinkCheck> kinds;
  for (const DuplicateGroup& group : report.Groups)
    for (const GroupLink& link : group.Links) kinds.insert(link.Checks.begin(), link.Checks.end());
  EXPECT_GE(kinds.size(), 6u);
}

}  // namespace
