// The duplicate groups of `userlist duplicates` on any users. Every user is
// counted; a group has two members or more, in the base's order, each in no
// other group, joined by its links; a link joins two members of its group
// by at least one check the search was asked for and could make; and two
// users an extra check links are alike by that check as a run compares them.
//
// The first byte chooses the extra checks (bits 0 to 5), the second the
// fields the base keeps (bits 0 to 3: address, phone, e-mail, IP) and those
// the board asks (bits 4 to 6: real name, phone, address). The rest is the
// users, split at 00h bytes, each one's fields (login, real name, address,
// phone, e-mail, IP) at 01h, of 255 bytes at most.
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "app/checks/duplicate_groups.h"
#include "app/checks/extra_checks.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The search keeps this much of a field, as long as any base's fields.
constexpr std::size_t LongestField = 255;

struct User {
  std::string Field[6];
};

class ListedBase final : public UserBase {
 public:
  explicit ListedBase(const std::vector<User>& users) : users_(users) {}
  bool Next(BaseUser& user) override {
    if (next_ == users_.size()) return false;
    user = Of(next_);
    ++next_;
    return true;
  }
  BaseUser Of(std::size_t i) const {
    const User& u = users_[i];
    return BaseUser{u.Field[0], u.Field[1], u.Field[2], u.Field[3],
                    u.Field[4], u.Field[5], {},         static_cast<std::int32_t>(i + 1)};
  }

 private:
  const std::vector<User>& users_;
  std::size_t next_ = 0;
};

std::size_t Root(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ExtraCheckSet extra;
  for (const ExtraCheckInfo& info : ExtraChecks) {
    if ((data[0] >> static_cast<unsigned>(info.Check)) & 1) extra.Add(info.Check);
  }
  UserBaseFields kept;
  kept.Address = (data[1] & 1) != 0;
  kept.Phone = (data[1] & 2) != 0;
  kept.Email = (data[1] & 4) != 0;
  kept.Ip = (data[1] & 8) != 0;
  FieldsAsked asked;
  asked.RealName = (data[1] & 16) != 0;
  asked.Phone = (data[1] & 32) != 0;
  asked.Address = (data[1] & 64) != 0;

  std::vector<User> users(1);
  std::size_t field = 0;
  for (std::size_t i = 2; i < size; ++i) {
    if (data[i] == 0) {
      users.emplace_back();
      field = 0;
    } else if (data[i] == 1) {
      if (field < 5) ++field;
    } else if (users.back().Field[field].size() < LongestField) {
      users.back().Field[field] += static_cast<char>(data[i]);
    }
  }

  ListedBase base(users);
  const DuplicateReport report = FindDuplicateGroups(base, kept, extra, {}, asked);
  fuzz::Require(report.Users == users.size());

  std::set<std::int32_t> grouped;
  for (const DuplicateGroup& group : report.Groups) {
    fuzz::Require(group.Members.size() >= 2);
    for (std::size_t i = 0; i < group.Members.size(); ++i) {
      const std::int32_t number = group.Members[i].Number;
      fuzz::Require(number >= 1 && static_cast<std::size_t>(number) <= users.size());
      fuzz::Require(i == 0 || group.Members[i - 1].Number < number);
      fuzz::Require(grouped.insert(number).second);
      fuzz::Require(group.Members[i].Login == users[static_cast<std::size_t>(number - 1)].Field[0]);
    }
    std::vector<std::size_t> parent(group.Members.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    for (const GroupLink& link : group.Links) {
      fuzz::Require(link.A < group.Members.size() && link.B < group.Members.size() && link.A != link.B);
      fuzz::Require(link.Checks.size() > 0);
      parent[Root(parent, link.A)] = Root(parent, link.B);
      const BaseUser a = base.Of(static_cast<std::size_t>(group.Members[link.A].Number - 1));
      const BaseUser b = base.Of(static_cast<std::size_t>(group.Members[link.B].Number - 1));
      for (const LinkCheck check : link.Checks) {
        switch (check) {
          case LinkCheck::RealName:
            fuzz::Require(asked.RealName);
            break;
          case LinkCheck::Phone:
            fuzz::Require(kept.Phone && asked.Phone);
            break;
          case LinkCheck::Address:
            fuzz::Require(kept.Address && asked.Address);
            break;
          default: {
            const ExtraCheck as_extra = static_cast<ExtraCheck>(static_cast<int>(check) - 3);
            fuzz::Require(extra.Has(as_extra));
            ExtraCheckSet one;
            one.Add(as_extra);
            fuzz::Require(ExtraMatcher(one, a).Match(b).Has(as_extra) || ExtraMatcher(one, b).Match(a).Has(as_extra));
            break;
          }
        }
      }
    }
    // A value many members share links each two of them.
    for (const SharedValue& shared : group.Shared) {
      fuzz::Require(!shared.Members.empty() && shared.Members.size() + shared.Others.size() > SharedValueUsers);
      for (const std::vector<std::size_t>* places : {&shared.Members, &shared.Others})
        for (const std::size_t place : *places) {
          fuzz::Require(place < group.Members.size());
          parent[Root(parent, place)] = Root(parent, shared.Members[0]);
        }
    }
    for (std::size_t i = 1; i < group.Members.size(); ++i) fuzz::Require(Root(parent, i) == Root(parent, 0));
  }
  // A near pair is two users of the base in no group together.
  for (const NearPair& pair : report.Pairs) {
    fuzz::Require(pair.A < pair.B && pair.B < users.size() && pair.Checks.size() > 0);
    for (const LinkCheck check : pair.Checks)
      fuzz::Require(check == LinkCheck::ExtraPhone || check == LinkCheck::Similar);
  }
  return 0;
}
