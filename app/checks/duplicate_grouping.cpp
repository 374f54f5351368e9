#include "app/checks/duplicate_grouping.h"

namespace duplicates {

namespace {

constexpr unsigned BitOf(LinkCheck check) { return 1u << static_cast<unsigned>(check); }

// The checks whose link between two users makes a link of `check` between
// them say nothing more: the check of the same field among the three, and
// for `similar` the checks of equal names. As for a link, so for a value
// the same users share.
constexpr unsigned OutweighedBy(LinkCheck check) {
  constexpr unsigned By[LinkCheckCount] = {
      0,                                                         // RealName
      0,                                                         // Phone
      0,                                                         // Address
      BitOf(LinkCheck::RealName),                                // ExtraName
      BitOf(LinkCheck::Phone),                                   // ExtraPhone
      BitOf(LinkCheck::Address),                                 // ExtraAddress
      0,                                                         // Email
      0,                                                         // Ip
      BitOf(LinkCheck::RealName) | BitOf(LinkCheck::ExtraName),  // Similar
  };
  return By[static_cast<std::size_t>(check)];
}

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
    unsigned made = 0;
    for (std::size_t i = start; i < end; ++i) made |= BitOf(links[i].Check);
    for (std::size_t i = start; i < end; ++i) {
      const Link link = links[i];
      if (i > start && links[i - 1].Check == link.Check) continue;
      if ((OutweighedBy(link.Check) & made) == 0) links[kept++] = link;
    }
    start = end;
  }
  links.resize(kept);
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
        if (i != j && (OutweighedBy(weaker.Check) & BitOf(stronger.Check)) != 0 && same_users(weaker, stronger))
          dropped[by_users[i].second] = true;
      }
    start = end;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < found.Shared.size(); ++i)
    if (!dropped[i]) found.Shared[kept++] = found.Shared[i];
  found.Shared.resize(kept);
}

}  // namespace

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

}  // namespace duplicates
