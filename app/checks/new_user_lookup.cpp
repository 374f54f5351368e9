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

// Whether a user of a board's own base is the caller: by his names as the
// drop file gives them, or (ENiGMA) by the word of DORINFO1.DEF.
class CallerMatch {
 public:
  CallerMatch(UserBaseFormat format, const CallerNames& caller, const Text255& wanted)
      : format_(format),
        base_charset_(caller.BaseCharset),
        // Synchronet and WWIV write their names as they keep them, and
        // theirs are the large bases: folded alone, each field without a
        // copy.
        board_changes_(format == UserBaseFormat::Envy || format == UserBaseFormat::Enigma),
        // The drop file's names in the board's own text; the base's as its
        // reader gives them.
        key_(KeyOf(caller.Key, caller.Charset)),
        login_(KeyOf(caller.Login, caller.Charset)),
        // ENiGMA's DORINFO1.DEF word has been through its sanitiser too:
        // compared sanitised on both sides, whether the board cleans the
        // login or the word.
        login_word_(format == UserBaseFormat::Enigma ? DropNameKey(RepeatedWord(wanted), format, caller.Charset)
                                                     : std::string()) {}

  bool IsCaller(const BaseUser& user) const {
    return Same(user.Name, key_) || Same(user.Name, login_) || Same(user.RealName, key_);
  }
  bool HoldsLoginWord(const BaseUser& user) const {
    return !login_word_.empty() && DropNameKey(FirstWord(user.Name), format_, base_charset_) == login_word_;
  }

 private:
  std::string KeyOf(std::string_view name, dos::TextCharset charset) const {
    return board_changes_ ? DropNameKey(name, format_, charset) : dos::FoldedName(name, charset);
  }
  bool Same(std::string_view field, const std::string& key) const {
    if (key.empty() || field.empty()) return false;
    return board_changes_ ? DropNameKey(field, format_, base_charset_) == key
                          : SameFoldedName(field, base_charset_, key);
  }

  UserBaseFormat format_;
  dos::TextCharset base_charset_;
  bool board_changes_;
  std::string key_, login_, login_word_;
};

// What one pass over the base saw: the user of the drop file's number, and
// the newest users of the caller's names and of the login word.
struct LookupPass {
  bool NumberedSeen = false, NumberedIsCaller = false;
  FoundUser Numbered;
  Newest ByName, ByLoginWord;
};

LookupPass ReadLookupPass(UserBase& base, const CallerMatch& match, std::int32_t number) {
  LookupPass pass;
  for (std::span<const BaseUser> block = base.NextBlock(); !block.empty(); block = base.NextBlock()) {
    for (const BaseUser& user : block) {
      const bool same_name = match.IsCaller(user);
      if (number > 0 && user.UserNumber == number && !pass.NumberedSeen) {
        pass.NumberedSeen = true;
        pass.NumberedIsCaller = same_name || match.HoldsLoginWord(user);
        pass.Numbered = Keep(user);
        // The numbered user is the caller: no later user can change that.
        if (pass.NumberedIsCaller) return pass;
      }
      if (same_name) pass.ByName.Offer(user);
      if (match.HoldsLoginWord(user)) pass.ByLoginWord.Offer(user);
    }
  }
  return pass;
}

}  // namespace

bool FindNewUserInBase(UserBase& base, UserBaseFormat format, const CallerNames& caller, std::int32_t number,
                       FoundUser& found, NumberCheck& check) {
  check = NumberCheck{};
  const Text255 wanted = NameCase(caller.Key);
  if (!FoundByRealName(format)) return FindInUserList(base, wanted, found);

  const CallerMatch match(format, caller, wanted);
  LookupPass pass = ReadLookupPass(base, match, number);
  if (number > 0) {
    check.Verdict = !pass.NumberedSeen      ? NumberVerdict::Missing
                    : pass.NumberedIsCaller ? NumberVerdict::Trusted
                                            : NumberVerdict::NotTheCaller;
    if (check.Verdict == NumberVerdict::NotTheCaller) check.Name = pass.Numbered.Name;
    if (check.Verdict == NumberVerdict::Trusted) {
      found = std::move(pass.Numbered);
      return true;
    }
  }
  // A pass that stopped early may have missed the numbered user, or a
  // newer user of that name.
  if (!base.Fault().empty()) {
    if (check.Verdict == NumberVerdict::Missing) check.Verdict = NumberVerdict::NoNumber;
    return false;
  }
  if (pass.ByName.Have) {
    found = std::move(pass.ByName.User);
    return true;
  }
  if (pass.ByLoginWord.Have) {
    found = std::move(pass.ByLoginWord.User);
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
