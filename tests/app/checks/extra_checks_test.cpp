/*
 * Holds the checks that link a new user to an older one against tables of pairs, then against long
 * runs of generated names. A table row becomes two users; the new one goes into an ExtraMatcher,
 * which is asked about the other, and the same pair is asked again through KeysOf and KeysMatch.
 * StillToReport narrows both answers, which must then be equal. The last two tests draw names from
 * fixed seeds and hold the quick scan to the slower answer. BaseUser keeps views, so the strings
 * behind a user must outlive his use.
 */
#include "app/checks/extra_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/checks/match_keys.h"

namespace {

// Two users' values of one field, and whether the check links them.
struct Pair {
  std::string New, Other;
  bool Match;
};

// The new user and another user who differ in every field but the one given.
// The user's texts are views: `value` must outlive him.
BaseUser UserWith(ExtraCheck check, const std::string& value, bool is_new) {
  BaseUser user;
  // These fixed texts must not link under any check, because ExpectPairs compares the whole set
  // found. Were the two real names one letter apart, for example, Similar would turn up in every
  // phone pair and fail the rows that expect a match.
  user.Name = is_new ? "Newcomer" : "Oldtimer";
  user.RealName = is_new ? "Anna Nova" : "Otto Alt";
  user.Phone = is_new ? "111-1111" : "999-9999";
  user.Address = is_new ? "1 New Road" : "99 Old Road";
  user.Email = is_new ? "new@example.com" : "old@example.com";
  user.Ip = is_new ? "10.0.0.1" : "10.0.0.99";
  // Name and Similar both work on the real name here, so the login keeps its fixed text. Tests
  // about logins set Name themselves afterwards.
  switch (check) {
    case ExtraCheck::Name:
    case ExtraCheck::Similar:
      user.RealName = value;
      break;
    case ExtraCheck::Phone:
      user.Phone = value;
      break;
    case ExtraCheck::Address:
      user.Address = value;
      break;
    case ExtraCheck::Email:
      user.Email = value;
      break;
    case ExtraCheck::Ip:
      user.Ip = value;
      break;
  }
  return user;
}

// The extra checks that link two users' keys, as a report over a whole base
// makes them.
ExtraCheckSet KeysLink(const UserKeys& a, const UserKeys& b) {
  ExtraCheckSet found;
  // Asks KeysMatch once per row of ExtraChecks, so a check added to that table is compared here
  // without a change to this function.
  for (const ExtraCheckInfo& info : ExtraChecks)
    if (KeysMatch(info.Check, a, b)) found.Add(info.Check);
  return found;
}

// With every check on, and the users alike in one field alone, the check of
// that field reports the pair and no other does.
void ExpectPairs(ExtraCheck check, const std::vector<Pair>& pairs) {
  ExtraCheckSet only;
  only.Add(check);
  for (const Pair& pair : pairs) {
    const BaseUser new_user = UserWith(check, pair.New, true);
    const BaseUser other = UserWith(check, pair.Other, false);
    // The matcher is built for the new user alone and then asked about others, so the two users
    // are not interchangeable here; only the keys further down are tried both ways round.
    ExtraMatcher matcher(ExtraCheckSet::All(), new_user);
    // The three false flags say that no earlier check has reported the pair. The call still
    // matters: it drops Similar when Name is in the set, so that a pair with the same name can
    // come out as Name alone.
    const ExtraCheckSet found = StillToReport(matcher.Match(other), false, false, false);
    EXPECT_EQ(found == only, pair.Match) << "\"" << pair.New << "\" and \"" << pair.Other << "\"";
    // An unequal set is not enough for a row that must not match, as the set could hold this check
    // together with another. "Patty Smith" twice under Similar shows the difference: the set holds
    // Name, and Similar must be absent from it.
    if (!pair.Match) {
      EXPECT_FALSE(found.Has(check)) << "\"" << pair.New << "\" and \"" << pair.Other << "\"";
    }
    // The report over a whole base says the same, both ways round.
    const UserKeys a = KeysOf(new_user, ExtraCheckSet::All());
    const UserKeys b = KeysOf(other, ExtraCheckSet::All());
    EXPECT_EQ(StillToReport(KeysLink(a, b), false, false, false), found) << pair.New << " / " << pair.Other;
    EXPECT_EQ(StillToReport(KeysLink(b, a), false, false, false), found) << pair.Other << " / " << pair.New;
  }
}

TEST(PhoneCheck, DigitsAloneAndTheEndOfALongerNumber) {
  // Only digits count: "(555) 0199" and "5550-199x" both become 5550199. That number also ends
  // 12125550199, so the longer form with country and area code links, while 55501990 merely starts
  // with it and does not. Texts without a digit, such as "none" and "n/a", leave nothing to
  // compare and link nobody.
  ExpectPairs(ExtraCheck::Phone, {
                                     {"555-0199", "(555) 0199", true},
                                     {"555-0199", "555 01 99", true},
                                     {"555-0199", "+1 (212) 555-0199", true},
                                     {"212-555-0199", "1-212-555-0199", true},
                                     {"555-0199", "555-0198", false},
                                     {"555-0199", "5550-199x", true},
                                     {"5-0199", "212-555-0199", false},  // six digits are not enough for an end
                                     {"555-0199", "555-01990", false},   // the end, not the start
                                     {"", "", false},
                                     {"none", "n/a", false},
                                     {"555-0199", "", false},
                                 });
}

TEST(NameCheck, CaseBlanksPunctuationAndWordOrder) {
  // A hyphen or a dot parts words while an apostrophe just drops out, so "Mary-Ann O'Brien" and
  // "OBrien Mary Ann" are the same three words. The whole set of words must agree: "Rick" alone or
  // an added "Jr" breaks the link. Names of nothing but punctuation are treated as empty and do
  // not match each other.
  ExpectPairs(ExtraCheck::Name, {
                                    {"Rick Deckard", "Deckard, Rick", true},
                                    {"Rick Deckard", "RICK  DECKARD", true},
                                    {"Rick Deckard", "rick.deckard", true},
                                    {"Mary-Ann O'Brien", "OBrien Mary Ann", true},
                                    {"Rick Deckard", "Rick Deckert", false},
                                    {"Rick Deckard", "Rick", false},
                                    {"Rick Deckard", "Rick Deckard Jr", false},
                                    {"", "", false},
                                    {"...", "--", false},
                                });
}

TEST(NameCheck, ALoginAgainstTheOtherUsersRealName) {
  // Named strings, not literals in the calls: UserWith takes a std::string, and a temporary made
  // from a literal would be gone before the user's view of it is read. The literals assigned to
  // Name directly last for the whole run.
  const std::string nexus = "Nexus Six", roy = "Roy Batty";
  BaseUser new_user = UserWith(ExtraCheck::Name, nexus, true);
  new_user.Name = "Roy Batty";
  BaseUser old = UserWith(ExtraCheck::Name, roy, false);
  old.Name = "Replicant";
  ExtraCheckSet name;
  name.Add(ExtraCheck::Name);
  EXPECT_EQ(ExtraMatcher(name, new_user).Match(old), name) << "the new login is the old real name";
  // Spoils the real name that linked the first pair, so that only the old login "batty, roy" is
  // left to meet the new real name, again whatever the word order.
  old.RealName = "Roy Bat";
  old.Name = "batty, roy";
  EXPECT_TRUE(ExtraMatcher(name, UserWith(ExtraCheck::Name, roy, true)).Match(old) == name)
      << "the old login is the new real name";
  // Now "Roy" and "Roy Bat" are each only a part of the new login "Roy Batty", and a part links
  // nothing.
  old.Name = "Roy";
  EXPECT_TRUE(ExtraMatcher(name, new_user).Match(old).Empty());
}

TEST(AddressCheck, CaseBlanksPunctuationAndStreetWords) {
  // Long and short street words count as one, so "5 Long Boulevard, Apartment 4" equals "5 Long
  // Blvd Apt 4". They are not ignored, though: St against Ave, North against South or an added
  // "Apt 2" keeps two addresses apart.
  ExpectPairs(ExtraCheck::Address, {
                                       {"12 Elm Street", "12 elm st.", true},
                                       {"12 Elm Street", "12  ELM  STREET", true},
                                       {"1982 Tyrell Avenue North", "1982 Tyrell Ave. N", true},
                                       {"5 Long Boulevard, Apartment 4", "5 Long Blvd Apt 4", true},
                                       {"7 Oak Drive", "7 Oak Dr", true},
                                       {"7 Oak Road", "7 Oak Rd", true},
                                       {"7 Oak Lane", "7 Oak Ln", true},
                                       {"12 Elm St", "21 Elm St", false},
                                       {"12 Elm St", "12 Elm Ave", false},
                                       {"12 Elm St", "12 Elm St Apt 2", false},
                                       {"12 North St", "12 South St", false},
                                       {"", "", false},
                                   });
}

TEST(EmailCheck, CaseBlind) {
  // Case is ignored on both sides of the @ and blanks around the address are dropped; beyond that
  // the whole text must agree.
  ExpectPairs(ExtraCheck::Email, {
                                     {"Roy@Example.com", "roy@example.COM", true},
                                     {"roy@example.com", " roy@example.com ", true},
                                     {"roy@example.com", "roy@example.org", false},
                                     {"roy@example.com", "roy.b@example.com", false},
                                     {"", "", false},
                                 });
}

TEST(IpCheck, TheSameAddressButLoopbackAndEmpty) {
  ExpectPairs(ExtraCheck::Ip, {
                                  {"203.0.113.7", "203.0.113.7", true},
                                  {"2001:DB8::7", "2001:db8::7", true},
                                  {"203.0.113.7", "203.0.113.70", false},
                                  {"127.0.0.1", "127.0.0.1", false},
                                  {"::1", "::1", false},
                                  {"::ffff:127.0.0.1", "::ffff:127.0.0.1", false},
                                  {"", "", false},
                              });
}

TEST(SimilarCheck, OneEditApartAfterTheNameRule) {
  // One edit is a letter added, dropped or changed, or two neighbours swapped, as in "Ptaty". It
  // is counted after case and word order are evened out, which is why "Smith, Paty" is near "Patty
  // Smith". "Pattie" is two edits from "Patty", a changed letter and an added one, while "Patti"
  // is one.
  ExpectPairs(ExtraCheck::Similar, {
                                       {"PATTY SMITH", "PATY SMITH", true},
                                       {"Patty Smith", "Smith, Paty", true},
                                       {"Patty Smith", "Patty Smith", false},  // the same name: the name check's
                                       {"Patty Smith", "Patty Smiths", true},
                                       {"Patty Smith", "Ptaty Smith", true},
                                       {"Patty Smith", "Petty Smyth", false},
                                       {"Pat", "Patty", false},
                                       {"Patty", "Pattie", false},
                                       {"Patty", "Patti", true},
                                       {"Patt", "Patty", false},  // four letters are too few
                                   });
}

TEST(SimilarCheck, LoginsAgainstLoginsAndRealNames) {
  const std::string anna = "Anna Nova", otto = "Otto Alt";
  BaseUser new_user = UserWith(ExtraCheck::Similar, anna, true);
  new_user.Name = "Deckard";
  BaseUser old = UserWith(ExtraCheck::Similar, otto, false);
  // The real names are far apart, so the link has to come from the logins, where "Deckard2" adds
  // one character to "Deckard".
  old.Name = "Deckard2";
  ExtraCheckSet similar;
  similar.Add(ExtraCheck::Similar);
  EXPECT_EQ(ExtraMatcher(similar, new_user).Match(old), similar);
  // With the logins now unlike, "Anna Novak" against "Anna Nova" must make the link by itself.
  old.Name = "Blade";
  old.RealName = "Anna Novak";
  EXPECT_EQ(ExtraMatcher(similar, new_user).Match(old), similar);
}

TEST(ExtraChecks, APairTheThreeChecksReportedIsNotReportedAgain) {
  ExtraCheckSet all = ExtraCheckSet::All();
  // Three flags take away four checks, as Similar goes along with Name. Email and Ip stay, since
  // the earlier checks do not cover them.
  ExtraCheckSet rest = StillToReport(all, true, true, true);
  EXPECT_FALSE(rest.Has(ExtraCheck::Name));
  EXPECT_FALSE(rest.Has(ExtraCheck::Similar));
  EXPECT_FALSE(rest.Has(ExtraCheck::Phone));
  EXPECT_FALSE(rest.Has(ExtraCheck::Address));
  EXPECT_TRUE(rest.Has(ExtraCheck::Email));
  EXPECT_TRUE(rest.Has(ExtraCheck::Ip));
  rest = StillToReport(all, false, false, false);
  EXPECT_TRUE(rest.Has(ExtraCheck::Name));
  EXPECT_FALSE(rest.Has(ExtraCheck::Similar)) << "a name found alike is not also reported as one letter apart";
  EXPECT_TRUE(rest.Has(ExtraCheck::Phone));
}

TEST(ExtraChecks, TheListOfTheSetting) {
  struct Case {
    std::string List;
    bool Valid;
    std::vector<ExtraCheck> Checks;
  };
  // Items are trimmed, read in any case and skipped when empty, and their order does not matter.
  // An unknown word makes the parse fail, yet the good words before it stay in the set:
  // "phone,fone" returns false with Phone added. A caller must therefore go by the result, not by
  // whether the set is empty.
  const std::vector<Case> cases = {
      {"", true, {}},
      {"phone", true, {ExtraCheck::Phone}},
      {"Phone, EMAIL ,ip", true, {ExtraCheck::Phone, ExtraCheck::Email, ExtraCheck::Ip}},
      {"phone,,name,", true, {ExtraCheck::Name, ExtraCheck::Phone}},
      {"all",
       true,
       {ExtraCheck::Name, ExtraCheck::Phone, ExtraCheck::Address, ExtraCheck::Email, ExtraCheck::Ip,
        ExtraCheck::Similar}},
      {"phone,fone", false, {ExtraCheck::Phone}},
      {"e-mail", false, {}},
  };
  for (const Case& c : cases) {
    ExtraCheckSet checks, expected;
    for (ExtraCheck check : c.Checks) expected.Add(check);
    std::string reason;
    EXPECT_EQ(ParseExtraChecks(c.List, checks, reason), c.Valid) << c.List;
    EXPECT_EQ(checks, expected) << c.List;
    if (!c.Valid) {
      EXPECT_NE(reason.find("no such check"), std::string::npos) << reason;
    }
  }
}

}  // namespace

namespace {

// Texts made of the bytes names are made of: letters of both cases, digits,
// blanks, punctuation and bytes from 80h up, of every length up to 40.
std::string RandomText(std::uint64_t& state, std::size_t length) {
  static const std::string bytes = "aAbBeEnNwWcCrRtTlLoOzZqQ0179 .,-'\x81\x8E\x94\x99\xA4\xE1";
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    // A linear congruential step; unsigned overflow wraps by definition, so a seed gives the same
    // texts on every platform. The low bits of such a generator repeat after short cycles, hence
    // the shift before the remainder. The state is passed by reference so that the next call
    // carries on the sequence.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    text += bytes[(state >> 33) % bytes.size()];
  }
  return text;
}

// One random edit of `name`: a byte removed, added, changed, two swapped, or
// its case.
std::string Edited(std::uint64_t& state, std::string name) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  // An empty name must not reach the remainder, as dividing by zero is undefined; position 0 is
  // still valid for the insertion below.
  const std::size_t at = name.empty() ? 0 : (state >> 20) % name.size();
  // Drawn whether or not the edit uses it, which also moves the state on, so the kind of edit
  // comes from a later step than the position.
  const std::string one = RandomText(state, 1);
  switch ((state >> 40) % 5) {
    case 0:
      if (!name.empty()) name.erase(at, 1);
      break;
    case 1:
      name.insert(at, one);
      break;
    case 2:
      if (!name.empty()) name[at] = one[0];
      break;
    case 3:
      // At the last byte there is no right-hand neighbour, and the name comes back unchanged.
      if (at + 1 < name.size()) std::swap(name[at], name[at + 1]);
      break;
    default:
      // The cast comes first because toupper is undefined for negative values, which bytes from
      // 80h up are where char is signed.
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return name;
}

}  // namespace

// The quick way past a name, sixteen bytes at a time, says what its length
// and its characters say byte by byte.
TEST(NameShapes, TheNearLengthAgreesWithTheCharacters) {
  std::uint64_t state = 29;
  // The literal is split after \x94 because a hex escape takes in every hex digit that follows,
  // and the b and e of "berg" are hex digits.
  for (const std::string allowed_from : {"Newton Caller", "J.R. EWING 2",
                                         "\x8E\x99sa \x94"
                                         "berg",
                                         ""}) {
    const std::uint64_t allowed = NameCharacters(allowed_from);
    const OutsideCount count(allowed);
    for (int round = 0; round < 4000; ++round) {
      const std::string name = RandomText(state, static_cast<std::size_t>(round % 41));
      // Every third round lets all lengths through, so that the characters alone decide; the other
      // rounds use the state as a random set of lengths.
      const std::uint64_t lengths = round % 3 == 0 ? ~std::uint64_t{0} : state;
      const std::uint32_t length = NameLength(name);
      // Bit n stands for length n, and lengths from 63 up share the last bit, which also keeps the
      // shift below the width of the type.
      const bool among = ((lengths >> std::min<std::uint32_t>(length, 63)) & 1) != 0;
      // One edit can bring in at most one character the new name lacks, so a name with two outside
      // the set cannot be a neighbour.
      const bool near = among && CharactersOutside(name, allowed, 2) < 2;
      ASSERT_EQ(count.NearLength(name, lengths), near ? length : 0) << name;
    }
  }
}

// The matcher's quick ways past most users never pass over one whom the
// keys link: new users' names against their own one-edit neighbours and
// against random names.
TEST(ExtraChecks, TheMatcherAgreesWithTheKeysOnManyNames) {
  ExtraCheckSet names;
  names.Add(ExtraCheck::Name);
  names.Add(ExtraCheck::Similar);
  std::uint64_t state = 5;
  for (const auto& [login, real_name] :
       std::vector<std::pair<std::string, std::string>>{{"NEW CALLER", "Newton Caller"},
                                                        {"J.R. EWING", "John Ross Ewing"},
                                                        {"\x8E\x99sa",
                                                         "\x8E\x99sa \x94"
                                                         "berg"}}) {
    BaseUser new_user;
    new_user.Name = login;
    new_user.RealName = real_name;
    // One matcher serves all 3000 rounds, as in a scan over a base, so anything it kept from one
    // user to the next would show up as a difference.
    ExtraMatcher matcher(names, new_user);
    const UserKeys new_keys = KeysOf(new_user, names);
    int linked = 0;
    for (int round = 0; round < 3000; ++round) {
      const std::string& from = round % 2 == 0 ? login : real_name;
      // In every fifteen rounds, twelve have a login one edit away and five a real name two edits
      // away; in two of them both are random. The texts are held in locals because the user only
      // views them.
      std::string other_login = round % 5 == 0 ? RandomText(state, 3 + round % 14) : Edited(state, from);
      std::string other_real_name = round % 3 == 0 ? Edited(state, Edited(state, from)) : RandomText(state, round % 20);
      BaseUser other;
      other.Name = other_login;
      other.RealName = other_real_name;
      const ExtraCheckSet found = matcher.Match(other);
      // The sets are compared as they come, without StillToReport, so a wrong Similar beside a
      // right Name is caught too.
      ASSERT_EQ(found, KeysLink(new_keys, KeysOf(other, names))) << other_login << " / " << other_real_name;
      linked += !found.Empty();
    }
    // Two empty answers also agree, so this makes sure the rounds really produced links to
    // compare.
    EXPECT_GT(linked, 300) << login;  // the neighbours are many of them
  }
}
