/*
 * Cuts a duplicate report down to what concerns one user number. Each group he is in is rebuilt
 * with the links and shared values that touch him, and with just the members those name. Links and
 * values refer to members by their place in the group's list, so the places are rewritten once the
 * smaller list is made.
 */
#include "app/checks/duplicate_groups.h"

#include <algorithm>
#include <vector>

DuplicateReport LinksOfUser(const DuplicateReport& report, std::int32_t number) {
  DuplicateReport his;
  // These stay the whole report's values; they are not worked out again for the one user.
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
    // With members 0 to 3 and only 0 and 3 named, new_place becomes 0, 0, 0, 1. The zero of a
    // dropped member is never read, since each place kept in a link or value was marked in `named`
    // above.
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
  // Names goes over whole, and each pair keeps its A and B unchanged: unlike the places in a
  // group, these are not renumbered.
  his.Names = report.Names;
  for (const NearPair& pair : report.Pairs)
    if (report.User(pair.A).Number == number || report.User(pair.B).Number == number) his.Pairs.push_back(pair);
  return his;
}
