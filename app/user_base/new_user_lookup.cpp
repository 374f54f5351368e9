#include "app/user_base/new_user_lookup.h"

#include <span>

#include "app/user_base/name_compare.h"
#include "kit/common/text.h"

namespace {

FoundUser Keep(const BaseUser& user) {
  return FoundUser{std::string(user.Name), std::string(user.RealName), std::string(user.Address),
                   std::string(user.Phone), user.UserNumber};
}

// Without a blank, find gives npos and substr returns the whole text.
std::string_view FirstWord(std::string_view text) { return text.substr(0, text.find(' ')); }

// The word W when `key` is "W W"; empty otherwise.
std::string_view RepeatedWord(std::string_view key) {
  const std::size_t blank = key.find(' ');
  if (blank == 0 || blank == std::string_view::npos) return std::string_view();
  const std::string_view word = key.substr(0, blank);
  // The rest must be the word and nothing more: "Roy Roy" gives "Roy", while "Roy Roy Roy"
  // compares "Roy Roy" with "Roy" and gives an empty view.
  return key.substr(blank + 1) == word ? word : std::string_view();
}

}  // namespace

bool FindNewUserInBase(UserBase& base, UserBaseFormat format, std::string_view key, FoundUser& found) {
  const Text255 wanted = NameCase(key);
  const bool by_real_name = FoundByRealName(format);
  const std::string_view login_word = format == UserBaseFormat::Enigma ? RepeatedWord(wanted) : std::string_view();

  bool have_real_name = false, have_login_word = false;
  FoundUser real_name_match, login_word_match;
  for (std::span<const BaseUser> block = base.NextBlock(); !block.empty(); block = base.NextBlock()) {
    for (const BaseUser& user : block) {
      if (SameName(user.Name, wanted)) {
        found = Keep(user);
        return true;
      }
      if (by_real_name && SameName(user.RealName, wanted)) {
        real_name_match = Keep(user);
        have_real_name = true;
      }
      if (!login_word.empty() && SameName(FirstWord(user.Name), login_word)) {
        login_word_match = Keep(user);
        have_login_word = true;
      }
    }
  }
  // A pass that stopped early may have missed a later user who fits better:
  // the newest user of that real name or login word is the new user.
  if (!base.Fault().empty()) return false;
  if (have_real_name) {
    found = std::move(real_name_match);
    return true;
  }
  if (have_login_word) {
    found = std::move(login_word_match);
    return true;
  }
  return false;
}
