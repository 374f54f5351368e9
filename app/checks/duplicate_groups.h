// Every group of users in a whole user base that the checks link together,
// and every pair of users the near checks link: the three checks of every
// run (the same real name, phone number or address, NameCase on both) and
// the extra checks asked for (app/checks/extra_checks.h).
//
// Groups are made of equal keys alone: two users share a group when a chain
// of links joins them, each link a key the two have equal (the name case of
// the three checks' fields, the `name` check's normalised names, the phone
// digits, the address keys, the e-mail and IP addresses, and the `similar`
// check's names when equal). A near link, one that does not pass on from
// one user to the next (`similar`'s names one letter apart, a phone number
// that is the end of a longer one), joins no group: it is listed as a pair,
// within the group when the two share one, else among the pairs. A chain of
// names each one letter from the next is so a chain of pairs, never one group.
//
// Within a group every pair a check links is listed once, with every check
// that links it. A value that more than SharedValueUsers users share (one
// address given by 40 users) is listed once, as the value and its users,
// rather than as each pair of them.
//
// The links are found through keys, never by comparing each user with each
// other: every user gives each check its key, the keys are sorted, and users
// of one key are linked. The phone numbers' near links are found by looking
// up the ends of each number among the others; the `similar` check's by the
// deletion neighbourhoods of the distinct name keys (app/checks/one_edit.h),
// within which the names are compared: a name against the shortened form it
// is, always, and shortened forms that many names share (crafted names, one
// word with one letter put in) each against the next SimilarComparedPerForm
// of them only, so that the search stays linear in the users on any base.
// Two values near each other are linked through the first NearUsersPerValue
// users of each.
//
// An empty field links nobody (a user.lst's empty fields match each other in
// a run, but say nothing about a person), and neither a field the base does
// not keep nor one the board does not ask its new users is compared. A link
// that a check of the same field among the three made is not made again by
// its extra counterpart, as in a run.
//
// The search's parts, each in a file of its own: the users as read
// (duplicate_users.h), the keys and their sorting (duplicate_keys.h), what
// the checks find and the links of equal keys (duplicate_links.h), the
// phone numbers' ends (phone_ends.h), the name keys (name_keys.h), the
// similar names' near links (similar_names.h), the groups and pairs made of
// the links (duplicate_grouping.h) and one user's links (links_of_user.cpp).
// FindDuplicateGroups makes the checks of its table in turn.
#pragma once

#include "platform/dos/unicode_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/checks/extra_checks.h"
#include "app/user_base/user_base.h"

// What links two users.
enum class LinkCheck : std::uint8_t {
  RealName,  // the three checks
  Phone,
  Address,
  ExtraName,  // the extra checks, in their order
  ExtraPhone,
  ExtraAddress,
  Email,
  Ip,
  Similar,
};
inline constexpr std::size_t LinkCheckCount = 9;
// "same real name", "similar phone number", ...
std::string_view LinkWords(LinkCheck check);

// The checks that link two users, each once, in the order they were added.
class LinkChecks {
 public:
  LinkChecks() = default;
  LinkChecks(std::initializer_list<LinkCheck> checks) {
    for (LinkCheck check : checks) Add(check);
  }
  void Add(LinkCheck check) {
    if (!Has(check)) checks_[count_++] = check;
  }
  bool Has(LinkCheck check) const { return std::find(begin(), end(), check) != end(); }
  const LinkCheck* begin() const { return checks_.data(); }
  const LinkCheck* end() const { return checks_.data() + count_; }
  std::size_t size() const { return count_; }
  bool operator==(const LinkChecks& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

 private:
  std::array<LinkCheck, LinkCheckCount> checks_{};
  std::uint8_t count_ = 0;
};

// A user as the report names him; the names stay valid for as long as the
// report (or a copy of it) lives.
struct GroupMember {
  std::int32_t Number = 0;
  std::string_view Login;
  std::string_view RealName;
};

// Every user's number and names as the base gave them, kept once for the
// report and its copies.
class ReportedNames {
 public:
  void Add(std::int32_t number, std::string_view login, std::string_view real_name);
  GroupMember Member(std::uint32_t user) const;
  std::size_t Size() const { return users_.size(); }

 private:
  struct User {
    std::uint64_t Offset;
    std::int32_t Number;
    std::uint8_t LoginLength, RealNameLength;
  };
  std::string text_;
  std::vector<User> users_;
};

// The most users of one value listed pair by pair.
inline constexpr std::size_t SharedValueUsers = 8;
// The most shortened forms of names a shortened form is compared with.
inline constexpr std::size_t SimilarComparedPerForm = 16;
// The most users of each of two values near each other that are linked.
inline constexpr std::size_t NearUsersPerValue = 8;

// Two members (their places in the group's list) and what links them.
struct GroupLink {
  std::uint32_t A = 0, B = 0;
  LinkChecks Checks;
};

// A value that many members share: each two of `Members` are linked by
// `Check`, and each of `Others` with each of `Members` (the logins that are
// the real name of the `name` check's value).
struct SharedValue {
  LinkCheck Check = LinkCheck::RealName;
  std::string Value;                 // as the first of them gave it
  std::vector<std::size_t> Members;  // places in the group's list
  std::vector<std::size_t> Others;
};

struct DuplicateGroup {
  std::vector<GroupMember> Members;  // in the base's order
  std::vector<GroupLink> Links;      // by their members
  std::vector<SharedValue> Shared;
};

// Two users a near check links who share no group: their places in the
// base (DuplicateReport::User names them).
struct NearPair {
  std::uint32_t A = 0, B = 0;  // A before B
  LinkChecks Checks;
};

// The fields a board asks its new users (on Synchronet its question set,
// app/user_base/synchronet_questions.h). A field it does not ask may hold
// anything: Synchronet's stock new-user script keeps the answer to "Where
// did you hear about this BBS?" in the address field. The same-real-name,
// phone and address checks skip such a field, and the extra phone and
// address checks with them; the name and similar checks still compare the
// names, as a run does.
struct FieldsAsked {
  bool RealName = true;
  bool Phone = true;
  bool Address = true;
};

struct DuplicateReport {
  // The charset of the base's texts: the names are compared and shown in it.
  dos::TextCharset Charset = dos::TextCharset::Cp437;
  std::size_t Users = 0;
  std::vector<DuplicateGroup> Groups;  // by their first member
  std::vector<NearPair> Pairs;         // by their first member, then second
  std::shared_ptr<const ReportedNames> Names;
  GroupMember User(std::uint32_t place) const { return Names->Member(place); }
  // The pairs the caps left out: shortened forms of names not compared
  // (SimilarComparedPerForm), and pairs of users of two values near each
  // other not linked (NearUsersPerValue).
  std::size_t SimilarNotCompared = 0;
  std::size_t NearNotLinked = 0;
  // The checks not made: the fields the base does not keep ("phone", ...),
  std::vector<std::string> Skipped;
  // and the fields the board does not ask ("real name", "phone", "address").
  std::vector<std::string> NotAsked;
};

// How far the search has got: a phase ("reading", "linking") and, while
// reading, the users read so far.
using DuplicateProgress = std::function<void(std::string_view phase, std::size_t users)>;

// Reads the whole base once. The base's Fault() says whether it was read to
// its end. `charset`: that of the base's texts; the real names of a UTF-8
// base are compared case-blind for every letter, as the door compares them.
DuplicateReport FindDuplicateGroups(UserBase& base, UserBaseFields kept, ExtraCheckSet extra,
                                    const DuplicateProgress& progress = {}, FieldsAsked asked = {},
                                    dos::TextCharset charset = dos::TextCharset::Cp437);

// The report of one user's links alone (the user numbered `number`): his
// group, if any, with the links and shared values he is in and the members
// they name, and his near pairs. Empty of groups and pairs when he has none.
DuplicateReport LinksOfUser(const DuplicateReport& report, std::int32_t number);
