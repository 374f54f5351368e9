// The users of a search for duplicate groups (app/checks/duplicate_groups.h)
// as read: every user's names for the report, and the other fields the
// checks compare while the links are made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/checks/duplicate_groups.h"
#include "app/user_base/user_base.h"

namespace duplicates {

// The longest field kept; longer ones are cut.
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

}  // namespace duplicates
