/*
 * Packs the names of all users into one text buffer and finds them again by offset and length.
 */
#include "app/checks/duplicate_users.h"

using duplicates::LongestField;

void ReportedNames::Add(std::int32_t number, std::string_view login, std::string_view real_name) {
  login = login.substr(0, LongestField);
  real_name = real_name.substr(0, LongestField);
  // Taken before the names are appended, the buffer's size is this login's offset; the cut above
  // makes both lengths fit a byte.
  users_.push_back(
      User{text_.size(), number, static_cast<std::uint8_t>(login.size()), static_cast<std::uint8_t>(real_name.size())});
  text_ += login;
  text_ += real_name;
}

GroupMember ReportedNames::Member(std::uint32_t user) const {
  const User& stored = users_[user];
  const std::string_view text(text_);
  return GroupMember{stored.Number, text.substr(stored.Offset, stored.LoginLength),
                     text.substr(stored.Offset + stored.LoginLength, stored.RealNameLength)};
}
