#include "app/checks/duplicate_groups.h"
#include "app/checks/duplicate_report.h"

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

// Each near pair as "A-B: check, check".
std::vector<std::string> NearPairs(const DuplicateReport& report) {
  std::vector<std::string> out;
  for (const NearPair& pair : report.Pairs) {
    std::string text =
        std::to_string(report.User(pair.A).Number) + "-" + std::to_string(report.User(pair.B).Number) + ":";
    for (LinkCheck check : pair.Checks) text += " " + std::string(LinkWords(check));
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

TEST(DuplicateGroups, AnExtraCheckDoesNotRepeatALinkOfItsField) {
  const DuplicateReport report = Groups({
      {1, "Blade", "Rick Deckard", "", "213-555-0147"},
      {2, "Hunter", "Rick Deckard", "", "213-555-0147"},
      {3, "Runner", "Deckard, Rick", "", "(213) 555-0147"},
  });
  EXPECT_EQ(Links(report),
            (Texts{"1-2: same real name same phone number", "1-3: similar real name similar phone number",
                   "2-3: similar real name similar phone number"}));
}

TEST(DuplicateGroups, ANumberEndingAnotherJoinsThemButTwoAreaCodesDoNot) {
  const ExtraCheckSet phone = [] {
    ExtraCheckSet set;
    set.Add(ExtraCheck::Phone);
    return set;
  }();
  EXPECT_TRUE(Groups({{1, "A", "", "", "212-555-0199"}, {2, "B", "", "", "415-555-0199"}}, phone).Groups.empty());
  // A number that is the end of two others is near each, and joins no
  // group: the two others are not the same number.
  DuplicateReport report =
      Groups({{1, "A", "", "", "212-555-0199"}, {2, "B", "", "", "415-555-0199"}, {3, "C", "", "", "555 0199"}}, phone);
  EXPECT_TRUE(report.Groups.empty());
  EXPECT_EQ(NearPairs(report), (Texts{"1-3: similar phone number", "2-3: similar phone number"}));
  // The same digits are one number, written any way.
  report = Groups({{1, "A", "", "", "212-555-0199"}, {2, "B", "", "", "(212) 555 0199"}, {3, "C", "", "", "555 0199"}},
                  phone);
  EXPECT_EQ(Numbers(report), (Ints{{1, 2}}));
  EXPECT_EQ(Links(report), (Texts{"1-2: similar phone number"}));
  EXPECT_EQ(NearPairs(report), (Texts{"1-3: similar phone number", "2-3: similar phone number"}));
}

TEST(DuplicateGroups, NamesOneLetterApartAndLoginsAgainstRealNames) {
  const DuplicateReport report = Groups({
      {1, "patty", "PATTY SMITH", "", ""},
      {2, "psmith", "PATY SMITH", "", ""},
      {3, "Pat", "Pat Jones", "", ""},
      {4, "Patti", "Someone Else", "", ""},
      {5, "Roy Batty", "Nexus Six", "", ""},
      {6, "Replicant", "Batty, Roy", "", ""},
  });
  EXPECT_EQ(Numbers(report), (Ints{{5, 6}}));
  EXPECT_EQ(Links(report), (Texts{"5-6: similar real name"}));
  EXPECT_EQ(NearPairs(report), (Texts{"1-2: similar name", "1-4: similar name"}));
}

// Eleven users, each one letter from the next: ten pairs, and no group that
// would join the first with the last, who share nothing.
TEST(DuplicateGroups, AChainOfNamesOneLetterApartGivesPairsNotAGroup) {
  std::vector<User> users;
  std::string name = "aaaaaaaaaaa";
  for (std::int32_t n = 1; n <= 11; ++n) {
    if (n > 1) name[static_cast<std::size_t>(n - 2)] = 'b';
    users.push_back({n, "u" + std::to_string(n), name, "", ""});
  }
  const DuplicateReport report = Groups(users);
  EXPECT_TRUE(report.Groups.empty());
  Texts expected;
  for (int n = 1; n <= 10; ++n) expected.push_back(std::to_string(n) + "-" + std::to_string(n + 1) + ": similar name");
  EXPECT_EQ(NearPairs(report), expected);
}

// A near link between two users of one group is listed within it, beside
// the checks of equal values; it pulls no one else in.
TEST(DuplicateGroups, ANearLinkWithinAGroupIsListedThereAndPullsNobodyIn) {
  const DuplicateReport report = Groups({
      {1, "Rachael", "Rachael Tyrell", "1 Tyrell Plaza", "213-555-0100"},
      {2, "Rachel", "Rachel Tyrell", "1 Tyrell Plaza", "555-0100"},
      {3, "Elden", "Eldon Tyrell", "9 Other Road", "310-555-0100"},
  });
  EXPECT_EQ(Numbers(report), (Ints{{1, 2}}));
  EXPECT_EQ(Links(report), (Texts{"1-2: same address similar phone number similar name"}));
  EXPECT_EQ(NearPairs(report), (Texts{"2-3: similar phone number"}));
}

// Up to SharedValueUsers users of one value are listed pair by pair; more
// as the value and its users. Logins that are the value's real name are
// linked with each of them, not with each other.
TEST(DuplicateGroups, ManyUsersOfOneValueAreListedAsTheValue) {
  std::vector<User> users;
  for (std::int32_t n = 1; n <= static_cast<std::int32_t>(SharedValueUsers); ++n)
    users.push_back({n, "u" + std::to_string(n), "", "1 Main Street", ""});
  DuplicateReport report = Groups(users, ExtraCheckSet());
  ASSERT_EQ(report.Groups.size(), 1u);
  EXPECT_EQ(report.Groups[0].Links.size(), SharedValueUsers * (SharedValueUsers - 1) / 2);
  EXPECT_TRUE(report.Groups[0].Shared.empty());

  users.push_back({20, "u20", "Roy Batty", "1 MAIN STREET", ""});
  users.push_back({21, "Roy Batty", "", "", ""});
  users.push_back({22, "Batty Roy", "", "", ""});
  for (std::int32_t n = 30; n < 40; ++n) users.push_back({n, "n" + std::to_string(n), "Roy Batty", "", ""});
  report = Groups(users, ExtraCheckSet::All());
  ASSERT_EQ(report.Groups.size(), 1u);
  const DuplicateGroup& group = report.Groups[0];
  ASSERT_EQ(group.Shared.size(), 3u);
  auto numbers = [&](const std::vector<std::size_t>& places) {
    std::vector<std::int32_t> out;
    for (std::size_t place : places) out.push_back(group.Members[place].Number);
    return out;
  };
  EXPECT_EQ(group.Shared[0].Check, LinkCheck::Address);
  EXPECT_EQ(group.Shared[0].Value, "1 Main Street");
  EXPECT_EQ(numbers(group.Shared[0].Members), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 20}));
  EXPECT_EQ(group.Shared[1].Check, LinkCheck::RealName);
  EXPECT_EQ(group.Shared[1].Value, "Roy Batty");
  EXPECT_EQ(numbers(group.Shared[1].Members), (std::vector<std::int32_t>{20, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
  // The name check's value: the same real names (which it does not repeat)
  // and the logins that are that name.
  EXPECT_EQ(group.Shared[2].Check, LinkCheck::ExtraName);
  EXPECT_EQ(numbers(group.Shared[2].Others), (std::vector<std::int32_t>{21, 22}));
  // Two logins of one name key are the similar check's.
  EXPECT_EQ(Links(report), Texts{"21-22: similar name"});
  EXPECT_EQ(NearPairs(report), Texts{});

  // One user's links: his values, whole, and no other.
  const DuplicateReport his = LinksOfUser(report, 21);
  ASSERT_EQ(his.Groups.size(), 1u);
  ASSERT_EQ(his.Groups[0].Shared.size(), 1u);
  EXPECT_EQ(his.Groups[0].Shared[0].Check, LinkCheck::ExtraName);
  EXPECT_EQ(his.Groups[0].Members.size(), 13u);
  EXPECT_EQ(Links(his), Texts{"21-22: similar name"});
  EXPECT_EQ(his.Groups[0].Members[his.Groups[0].Shared[0].Others[0]].Number, 21);
  EXPECT_EQ(his.Groups[0].Shared[0].Others.size(), 1u);
  EXPECT_TRUE(LinksOfUser(report, 99).Groups.empty());
}

// The text report shows the base's letters as the sysop's terminal does
// (UTF-8), in columns, whichever charset the base keeps; only control bytes
// and bytes that are no text are escaped.
TEST(DuplicateGroups, TheTextReportShowsTheBasesLettersInItsColumns) {
  ListedBase utf8(
      {{1, "zoe", "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m"}, {2, "z\x01\xFF", "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m"}});
  const std::string text =
      DuplicateReportText(FindDuplicateGroups(utf8, Everything, ExtraCheckSet(), {}, {}, dos::TextCharset::Utf8));
  EXPECT_NE(text.find("  User#1      zoe                       Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("  User#2      z\\x01\\xFF                 Zo\xC3\xAB"), std::string::npos) << text;
  ListedBase cp437({{1,
                     "\x8E"
                     "ke",
                     "\x8E"
                     "ke Berg"},
                    {2, "ake",
                     "\x8E"
                     "ke Berg"}});
  const std::string shown = DuplicateReportText(FindDuplicateGroups(cp437, Everything, ExtraCheckSet()));
  EXPECT_NE(shown.find("  User#1      \xC3\x84ke                       \xC3\x84ke Berg\n"), std::string::npos) << shown;
}

// Crafted names, one word with one letter put in: every name is one letter
// from the word, and the names' shortened forms are all the word. Each is
// compared with a stated number of the others, and the report says how
// many pairs were not compared.
TEST(DuplicateGroups, SimilarComparesAStatedNumberOfNamesOfOneShortenedForm) {
  const std::string word = "tyrellcorporation";
  std::set<std::string> logins;
  for (std::size_t at = 0; at <= word.size(); ++at)
    for (char letter : {'x', 'y', 'z'}) logins.insert(word.substr(0, at) + letter + word.substr(at));
  std::vector<User> users;
  for (const std::string& login : logins)
    users.push_back({static_cast<std::int32_t>(users.size() + 1), login, "", "", ""});
  ExtraCheckSet similar;
  similar.Add(ExtraCheck::Similar);
  const std::size_t n = users.size();
  ASSERT_GT(n, SimilarComparedPerForm + 1);
  DuplicateReport report = Groups(users, similar);
  EXPECT_GT(report.SimilarNotCompared, 0u);
  EXPECT_LE(report.Pairs.size(), n * SimilarComparedPerForm);
  // The word itself, once a login, is compared with every one of them.
  users.push_back({99, word, "", "", ""});
  report = Groups(users, similar);
  std::size_t with_the_word = 0;
  for (const NearPair& pair : report.Pairs) with_the_word += report.User(pair.B).Number == 99;
  EXPECT_EQ(with_the_word, n);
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
  const std::vector<User> users = {
      {5, "Holden", "Dave Holden", "A friend", "555-0101"},
      {14, "Roy", "Roy Batty", "A Friend", "(555) 0101"},
      {15, "Batty", "Roy Batty", "a friend", "555-0101"},
  };
  struct Case {
    FieldsAsked Asked;
    Texts Links;
    std::vector<std::string> NotAsked;
  } cases[] = {
      {{},
       {"5-14: same address similar phone number", "5-15: same phone number same address",
        "14-15: same real name same address similar phone number"},
       {}},
      {{true, false, false}, {"14-15: same real name"}, {"phone", "address"}},
      {{true, true, false},
       {"5-14: similar phone number", "5-15: same phone number", "14-15: same real name similar phone number"},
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
    // Some with an area code, some without: the same number, or its end.
    u.Phone = next(4) == 0
                  ? ""
                  : (next(2) ? "" : std::to_string(2 + next(2)) + "1-") + "555-" + std::to_string(1000 + next(3000));
    u.Address = std::to_string(next(6000)) + (next(2) ? " Elm Street" : " elm st.");
    u.Email = next(8) != 0 ? "" : word(3) + "@x";
    u.Ip = next(2) ? "" : "10.0." + std::to_string(next(20)) + "." + std::to_string(next(200));
    users.push_back(u);
  }
  const DuplicateReport report = Groups(users);

  // Every pair, by the rules of a run: the checks that link it, those of
  // equal values joining groups, the near ones not.
  std::vector<std::size_t> parent(users.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](std::size_t x) {
    while (parent[x] != x) x = parent[x];
    return x;
  };
  auto same = [](const std::string& a, const std::string& b) {
    return !a.empty() && NameCase(a).View() == NameCase(b).View();
  };
  auto equal_names = [](const UserKeys& a, const UserKeys& b) {
    for (const std::string* x : {&a.LoginKey, &a.RealNameKey})
      for (const std::string* y : {&b.LoginKey, &b.RealNameKey})
        if (x->size() >= ShortestSimilarName && *x == *y) return true;
    return false;
  };
  std::vector<UserKeys> keys;
  for (const User& u : users)
    keys.push_back(
        KeysOf(BaseUser{u.Login, u.RealName, u.Address, u.Phone, u.Email, u.Ip, {}, u.Number}, ExtraCheckSet::All()));
  std::map<std::pair<std::int32_t, std::int32_t>, std::set<LinkCheck>> expected_links;
  std::size_t near = 0;
  for (std::size_t a = 0; a < users.size(); ++a)
    for (std::size_t b = a + 1; b < users.size(); ++b) {
      std::set<LinkCheck> checks;
      bool equal = false;
      auto link = [&](bool linked, LinkCheck check, bool joins) {
        if (!linked) return;
        checks.insert(check);
        equal = equal || joins;
      };
      link(same(users[a].RealName, users[b].RealName), LinkCheck::RealName, true);
      link(same(users[a].Phone, users[b].Phone), LinkCheck::Phone, true);
      link(same(users[a].Address, users[b].Address), LinkCheck::Address, true);
      link(KeysMatch(ExtraCheck::Name, keys[a], keys[b]) && !checks.count(LinkCheck::RealName), LinkCheck::ExtraName,
           true);
      link(KeysMatch(ExtraCheck::Phone, keys[a], keys[b]) && !checks.count(LinkCheck::Phone), LinkCheck::ExtraPhone,
           keys[a].PhoneDigits == keys[b].PhoneDigits);
      link(KeysMatch(ExtraCheck::Address, keys[a], keys[b]) && !checks.count(LinkCheck::Address),
           LinkCheck::ExtraAddress, true);
      link(KeysMatch(ExtraCheck::Email, keys[a], keys[b]), LinkCheck::Email, true);
      link(KeysMatch(ExtraCheck::Ip, keys[a], keys[b]), LinkCheck::Ip, true);
      link(KeysMatch(ExtraCheck::Similar, keys[a], keys[b]) && !checks.count(LinkCheck::RealName) &&
               !checks.count(LinkCheck::ExtraName),
           LinkCheck::Similar, equal_names(keys[a], keys[b]));
      if (checks.empty()) continue;
      if (equal) parent[find(a)] = find(b);
      near += equal ? 0 : 1;
      expected_links[{users[a].Number, users[b].Number}] = checks;
    }
  std::map<std::size_t, std::vector<std::int32_t>> expected;
  for (std::size_t a = 0; a < users.size(); ++a) expected[find(a)].push_back(users[a].Number);
  std::set<std::vector<std::int32_t>> expected_groups, found_groups;
  for (auto& [root, members] : expected)
    if (members.size() > 1) expected_groups.insert(members);
  for (const auto& group : Numbers(report)) found_groups.insert(group);
  EXPECT_EQ(found_groups, expected_groups);

  // Every pair, once, with every check: in its group or among the pairs.
  std::map<std::pair<std::int32_t, std::int32_t>, std::set<LinkCheck>> found_links;
  auto found = [&](std::int32_t a, std::int32_t b, const LinkChecks& checks) {
    auto& listed = found_links[{a, b}];
    EXPECT_TRUE(listed.empty()) << a << "-" << b << " listed twice";
    listed.insert(checks.begin(), checks.end());
  };
  for (const DuplicateGroup& group : report.Groups) {
    EXPECT_TRUE(group.Shared.empty()) << "no value of this base is shared by more than " << SharedValueUsers;
    for (const GroupLink& link : group.Links)
      found(group.Members[link.A].Number, group.Members[link.B].Number, link.Checks);
  }
  for (const NearPair& pair : report.Pairs) found(report.User(pair.A).Number, report.User(pair.B).Number, pair.Checks);
  EXPECT_EQ(found_links, expected_links);

  // The base makes groups of several kinds of link, and no group of all,
  // and near pairs of both kinds.
  std::size_t grouped = 0;
  for (const auto& group : expected_groups) grouped += group.size();
  EXPECT_GT(grouped, 40u);
  EXPECT_LT(grouped, users.size() / 2);
  EXPECT_GT(near, 10u);
  std::set<LinkCheck> kinds, near_kinds;
  for (const auto& [pair, checks] : found_links) kinds.insert(checks.begin(), checks.end());
  for (const NearPair& pair : report.Pairs) near_kinds.insert(pair.Checks.begin(), pair.Checks.end());
  EXPECT_GE(kinds.size(), 6u);
  EXPECT_EQ(near_kinds, (std::set<LinkCheck>{LinkCheck::ExtraPhone, LinkCheck::Similar}));
}

}  // namespace
