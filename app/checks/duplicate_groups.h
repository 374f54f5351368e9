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
// a run, but say nothing about a person), and a field the base does not keep
// is not compared. A link that a check of the same field among the three
// made is not made again by its extra counterpart, as in a run.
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

struct DuplicateReport {
  std::size_t Users = 0;
  std::vector<DuplicateGroup> Groups;  // by their first member
  // The checks not made: the fields the base does not keep ("phone", ...).
  std::vector<std::string> Skipped;
};

// How far the search has got: a phase ("reading", "linking") and, while
// reading, the users read so far.
using DuplicateProgress = std::function<void(std::string_view phase, std::size_t users)>;

// Reads the whole base once. The base's Fault() says whether it was read to
// its end.
DuplicateReport FindDuplicateGroups(UserBase& base, UserBaseFields kept, ExtraCheckSet extra,
                                    const DuplicateProgress& progress = {});
