#include "app/checks/new_user_lookup.h"

#include <span>

#include "app/checks/board_names.h"
#include "app/checks/name_compare.h"
#include "kit/common/text.h"

namespace {

FoundUser Keep(const BaseUser& user) {
  return FoundUser{std::string(user.Name),  std::string(user.RealName), std::string(user.Address),
                   std::string(user.Phone), std::string(user.Email),    std::string(user.Ip),
                   user.UserNumber};
}

std::string_view FirstWord(std::string_view text) { return text.substr(0, text.find(' ')); }

// The word W when `key` is "W W"; empty otherwise.
std::string_view RepeatedWord(std::string_view key) {
  const std::size_t blank = key.find(' ');
  if (blank == 0 || blank == std::string_view::npos) return std::string_view();
  const std::string_view word = key.substr(0, blank);
  return key.substr(blank + 1) == word ? word : std::string_view();
}

// The newest of the users offered.
struct Newest {
  bool Have = false;
  FoundUser User;
  void Offer(const BaseUser& user) {
    if (Have && user.UserNumber < User.UserNumber) return;
    User = Keep(user);
    Have = true;
  }
};

bool FindInUserList(UserBase& base, std::string_view wanted, FoundUser& found) {
  for (std::span<const BaseUser> block = base.NextBlock(); !block.empty(); block = base.NextBlock()) {
    for (const BaseUser& user : block) {
      if (SameName(user.Name, wanted)) {
        found = Keep(user);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool FindNewUserInBase(UserBase& base, UserBaseFormat format, const CallerNames& caller, std::int32_t number,
                       FoundUser& found, NumberCheck& check) {
  check = NumberCheck{};
  const Text255 wanted = NameCase(caller.Key);
  if (!FoundByRealName(format)) return FindInUserList(base, wanted, found);

  // The drop file's names in the board's own text; the base's as its
  // reader gives them.
  const dos::TextCharset drop_charset = caller.Charset;
  const dos::TextCharset base_charset = caller.BaseCharset;
  // Synchronet and WWIV write their names as they keep them, and theirs
  // are the large bases: folded alone, each field without a copy.
  const bool board_changes = format == UserBaseFormat::Envy || format == UserBaseFormat::Enigma;
  auto key_of = [&](std::string_view name, dos::TextCharset charset) {
    return board_changes ? DropNameKey(name, format, charset) : dos::FoldedName(name, charset);
  };
  auto same = [&](std::string_view field, const std::string& key) {
    if (key.empty() || field.empty()) return false;
    return board_changes ? DropNameKey(field, format, base_charset) == key : SameFoldedName(field, base_charset, key);
  };
  const std::string key = key_of(caller.Key, drop_charset);
  const std::string login = key_of(caller.Login, drop_charset);
  auto is_caller = [&](const BaseUser& user) {
    return same(user.Name, key) || same(user.Name, login) || same(user.RealName, key);
  };
  // ENiGMA's DORINFO1.DEF word has been through its sanitiser too: compared
  // sanitised on both sides, whether the board cleans the login or the word.
  const std::string login_word =
      format == UserBaseFormat::Enigma ? DropNameKey(RepeatedWord(wanted), format, drop_charset) : std::string();
  auto holds_login_word = [&](const BaseUser& user) {
    return !login_word.empty() && DropNameKey(FirstWord(user.Name), format, base_charset) == login_word;
  };
  bool numbered_seen = false, numbered_is_caller = false;
  FoundUser numbered;
  Newest by_name, by_login_word;
  for (std::span<const BaseUser> block = base.NextBlock(); !block.empty(); block = base.NextBlock()) {
    for (const BaseUser& user : block) {
      const bool same_name = is_caller(user);
      if (number > 0 && user.UserNumber == number && !numbered_seen) {
        numbered_seen = true;
        numbered_is_caller = same_name || holds_login_word(user);
        numbered = Keep(user);
        // The numbered user is the caller: no later user can change that.
        if (numbered_is_caller) break;
      }
      if (same_name) by_name.Offer(user);
      if (holds_login_word(user)) by_login_word.Offer(user);
    }
    if (numbered_is_caller) break;
  }
  if (number > 0) {
    check.Verdict = !numbered_seen       ? NumberVerdict::Missing
                    : numbered_is_caller ? NumberVerdict::Trusted
                                         : NumberVerdict::NotTheCaller;
    if (check.Verdict == NumberVerdict::NotTheCaller) check.Name = numbered.Name;
    if (check.Verdict == NumberVerdict::Trusted) {
      found = std::move(numbered);
      return true;
    }
  }
  // A pass that stopped early may have missed the numbered user, or a
  // newer user of that name.
  if (!base.Fault().empty()) {
    if (check.Verdict == NumberVerdict::Missing) check.Verdict = NumberVerdict::NoNumber;
    return false;
  }
  if (by_name.Have) {
    found = std::move(by_name.User);
    return true;
  }
  if (by_login_word.Have) {
    found = std::move(by_login_word.User);
    return true;
  }
  return false;
}

bool FindNewUserInBase(UserBase& base, UserBaseFormat format, std::string_view key, std::int32_t number,
                       FoundUser& found, NumberCheck& check) {
  return FindNewUserInBase(base, format, CallerNames::OfKey(key, format), number, found, check);
}

bool FindNewUserInBase(UserBase& base, UserBaseFormat format, std::string_view key, FoundUser& found) {
  NumberCheck check;
  return FindNewUserInBase(base, format, key, 0, found, check);
}

CallerNames CallerNames::OfKey(std::string_view key, UserBaseFormat format) {
  CallerNames names;
  names.Key = key;
  names.Charset = DefaultCharsetOf(format);
  return names;
}
