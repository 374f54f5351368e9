// Every group of users in a whole user base that the checks link together:
// the three checks of every run (the same real name, phone number or
// address, NameCase on both) and the extra checks asked for
// (app/checks/extra_checks.h). Two users are in one group when a chain of
// links joins them.
//
// The links are found through keys, never by comparing each user with each
// other: every user gives each check its key (his normalised name, digits,
// address, e-mail, IP), the keys are sorted, and users of one key are
// linked. The phone numbers' keys are their last ShortestPhoneEnd digits,
// within which the numbers are compared; the `similar` check's keys are the
// deletion neighbourhoods of the distinct name keys (app/checks/one_edit.h),
// within which the names are compared. Users of one key are linked in a
// chain, each to the first of the key, not each with each.
//
// An empty field links nobody (a user.lst's empty fields match each other in
// a run, but say nothing about a person), and neither a field the base does
// not keep nor one the board does not ask its new users is compared. A link
// that a check of the same field among the three made is not made again by
// its extra counterpart, as in a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

struct GroupMember {
  std::int32_t Number = 0;
  std::string Login;
  std::string RealName;
};

// Two members (their places in the group's list) and what links them.
struct GroupLink {
  std::size_t A = 0, B = 0;
  std::vector<LinkCheck> Checks;
};

struct DuplicateGroup {
  std::vector<GroupMember> Members;  // in the base's order
  std::vector<GroupLink> Links;      // by their members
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
  std::size_t Users = 0;
  std::vector<DuplicateGroup> Groups;  // by their first member
  // The checks not made: the fields the base does not keep ("phone", ...),
  std::vector<std::string> Skipped;
  // and the fields the board does not ask ("real name", "phone", "address").
  std::vector<std::string> NotAsked;
};

// How far the search has got: a phase ("reading", "linking") and, while
// reading, the users read so far.
using DuplicateProgress = std::function<void(std::string_view phase, std::size_t users)>;

// Reads the whole base once. The base's Fault() says whether it was read to
// its end.
DuplicateReport FindDuplicateGroups(UserBase& base, UserBaseFields kept, ExtraCheckSet extra,
                                    const DuplicateProgress& progress = {}, FieldsAsked asked = {});
