#include "app/checks/extra_checks.h"

#include "app/checks/one_edit.h"
#include "platform/dos/ascii.h"
#include "platform/dos/settings.h"

namespace {

constexpr const char* ChecksSetting = "MIRABEX_CHECKS";

// A shape's Length equals the size of the key made from the same name, so this agrees with the
// size test in KeysMatch without a key being made.
bool LongEnough(const NameShape& shape) { return shape.Length >= ShortestSimilarName; }

}  // namespace

const ExtraCheckInfo ExtraChecks[ExtraCheckCount] = {
    {ExtraCheck::Name, "name", " - Similar REAL Name New User#", "similar real name"},
    {ExtraCheck::Phone, "phone", " - Similar Phone Number New User#", "similar phone number"},
    {ExtraCheck::Address, "address", " - Similar Address New User#", "similar address"},
    {ExtraCheck::Email, "email", " - Same E-mail New User#", "same e-mail"},
    {ExtraCheck::Ip, "ip", " - Same IP Address New User#", "same IP address"},
    {ExtraCheck::Similar, "similar", " - Similar Name New User#", "similar name"},
};

const ExtraCheckInfo& InfoOf(ExtraCheck check) { return ExtraChecks[static_cast<std::size_t>(check)]; }

bool ParseExtraChecks(std::string_view list, ExtraCheckSet& checks, std::string& reason) {
  checks = ExtraCheckSet();
  std::string unknown;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view word = dos::WithoutBlanksAround(list.substr(0, comma));
    if (dos::SameIgnoringCase(word, "all")) {
      checks = ExtraCheckSet::All();
    } else if (!word.empty()) {
      bool known = false;
      for (const ExtraCheckInfo& info : ExtraChecks) {
        if (!dos::SameIgnoringCase(word, info.Word)) continue;
        checks.Add(info.Check);
        known = true;
      }
      if (!known) unknown += (unknown.empty() ? "\"" : ", \"") + std::string(word) + "\"";
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  if (unknown.empty()) return true;
  reason = "no such check " + unknown + " (checks: name, phone, address, email, ip, similar, all)";
  return false;
}

ExtraCheckSet ExtraChecksFromEnvironment() {
  // Of a list with names it does not know (named at start-up), the others.
  ExtraCheckSet checks;
  std::string reason;
  ParseExtraChecks(dos::SettingValue(ChecksSetting), checks, reason);
  return checks;
}

// Email and Ip have no counterpart among the three checks and always stay. With Name, Similar and
// Phone found and the same phone already reported, only Name is left.
ExtraCheckSet StillToReport(ExtraCheckSet found, bool same_real_name, bool same_phone, bool same_address) {
  if (same_real_name) {
    found.Remove(ExtraCheck::Name);
    found.Remove(ExtraCheck::Similar);
  }
  if (found.Has(ExtraCheck::Name)) found.Remove(ExtraCheck::Similar);
  if (same_phone) found.Remove(ExtraCheck::Phone);
  if (same_address) found.Remove(ExtraCheck::Address);
  return found;
}

// Only the keys the given checks need are made; the others stay empty, and an empty key matches
// nothing. Both users' keys must therefore be made with a check in the set before KeysMatch can
// find a link by it.
UserKeys KeysOf(const BaseUser& user, ExtraCheckSet checks) {
  UserKeys keys;
  if (checks.Has(ExtraCheck::Name) || checks.Has(ExtraCheck::Similar)) {
    keys.LoginKey = NameKey(user.Name);
    keys.RealNameKey = NameKey(user.RealName);
    keys.LoginShape = ShapeOfName(user.Name);
    keys.RealNameShape = ShapeOfName(user.RealName);
  }
  if (checks.Has(ExtraCheck::Phone)) keys.PhoneDigits = PhoneDigits(user.Phone);
  if (checks.Has(ExtraCheck::Address)) {
    keys.AddressKey = AddressKey(user.Address);
    // KeysMatch does not use these digits; they let ExtraMatcher::Match turn down an address
    // before it makes a key.
    keys.AddressDigits = PhoneDigits(user.Address);
  }
  if (checks.Has(ExtraCheck::Email)) keys.EmailKey = EmailKey(user.Email);
  if (checks.Has(ExtraCheck::Ip)) keys.IpKey = IpKey(user.Ip);
  return keys;
}

bool KeysMatch(ExtraCheck check, const UserKeys& a, const UserKeys& b) {
  // Two empty keys are equal strings but say nothing about a person, so they must not link.
  auto same = [](const std::string& x, const std::string& y) { return !x.empty() && x == y; };
  auto similar = [](const std::string& x, const std::string& y) {
    return x.size() >= ShortestSimilarName && y.size() >= ShortestSimilarName && WithinOneEdit(x, y);
  };
  switch (check) {
    case ExtraCheck::Name:
      // Two like logins are no finding here; a login counts only against the other user's real
      // name. The Similar check below does pair login with login.
      return same(a.RealNameKey, b.RealNameKey) || same(a.LoginKey, b.RealNameKey) || same(b.LoginKey, a.RealNameKey);
    case ExtraCheck::Phone:
      return SamePhoneDigits(a.PhoneDigits, b.PhoneDigits);
    case ExtraCheck::Address:
      return same(a.AddressKey, b.AddressKey);
    case ExtraCheck::Email:
      return same(a.EmailKey, b.EmailKey);
    case ExtraCheck::Ip:
      return same(a.IpKey, b.IpKey);
    case ExtraCheck::Similar:
      return similar(a.LoginKey, b.LoginKey) || similar(a.LoginKey, b.RealNameKey) ||
             similar(a.RealNameKey, b.LoginKey) || similar(a.RealNameKey, b.RealNameKey);
  }
  return false;
}

ExtraMatcher::ExtraMatcher(ExtraCheckSet checks, const BaseUser& new_user)
    : checks_(checks),
      new_(KeysOf(new_user, checks)),
      outside_(new_.LoginShape.Characters | new_.RealNameShape.Characters) {
  // The lengths a name may have to be the same as one of the new user's
  // (`name`) or one edit from one (`similar`, five characters and more);
  // from 63 on, all in one.
  auto add = [this](std::uint32_t length) { lengths_ |= std::uint64_t{1} << (length < 63 ? length : 63); };
  for (const NameShape* shape : {&new_.LoginShape, &new_.RealNameShape}) {
    if (shape->Length == 0) continue;
    if (checks_.Has(ExtraCheck::Name)) add(shape->Length);
    if (checks_.Has(ExtraCheck::Similar) && shape->Length >= ShortestSimilarName) {
      for (std::uint32_t length = shape->Length - 1; length <= shape->Length + 1; ++length)
        if (length >= ShortestSimilarName) add(length);
    }
  }
}

// The user compared, as far as the checks have looked at him: his names'
// characters against the new user's first, their lengths, characters and
// keys only as far as these let them match. Most users are passed over on
// a few characters of their names and on their digits.
struct ExtraMatcher::Compared {
  // `outside`: counts the characters that are in neither of the new user's
  // names; `lengths`: those a name may have to match (ExtraMatcher::lengths_).
  Compared(const BaseUser& user, std::string& login_key, std::string& real_name_key, const OutsideCount& outside,
           std::uint64_t lengths)
      : Fields{user.Name, user.RealName}, Keys{&login_key, &real_name_key} {
    for (int i = 0; i < 2; ++i) {
      // A name of another length, or with two such characters, is neither
      // one of the new user's nor one edit from one: it is passed over as
      // if it had no length.
      Shapes[i].Length = outside.NearLength(Fields[i], lengths);
    }
  }
  bool MayMatch() const { return Shapes[0].Length != 0 || Shapes[1].Length != 0; }
  std::uint64_t Characters(int i) {
    if (!HaveCharacters[i]) Shapes[i].Characters = NameCharacters(Fields[i]);
    HaveCharacters[i] = true;
    return Shapes[i].Characters;
  }
  bool MayBeSame(int i, const NameShape& other) {
    return Shapes[i].Length == other.Length && other.Length > 0 && Characters(i) == other.Characters;
  }
  bool MayBeOneEditFrom(int i, const NameShape& other) {
    if (!LongEnough(Shapes[i]) || !LongEnough(other)) return false;
    const std::uint32_t a = Shapes[i].Length, b = other.Length;
    if ((a > b ? a - b : b - a) > 1) return false;
    return MayBeOneEditApart(NameShape{a, Characters(i)}, other);
  }
  const std::string& Key(int i) {
    if (!HaveKey[i]) NameKeyInto(Fields[i], *Keys[i]);
    HaveKey[i] = true;
    return *Keys[i];
  }

  std::string_view Fields[2];  // the login, the real name
  std::string* Keys[2];
  NameShape Shapes[2];
  bool HaveCharacters[2] = {false, false};
  bool HaveKey[2] = {false, false};
};

namespace {
// Indexes into the arrays of Compared; they must follow the order in which its constructor fills
// Fields.
constexpr int Login = 0;
constexpr int RealName = 1;
}  // namespace

// The shape test stands before Key() in each pair, so a key is made only for a name that can still
// match.
bool ExtraMatcher::NameMatches(Compared& user) {
  if (user.MayBeSame(RealName, new_.RealNameShape) && user.Key(RealName) == new_.RealNameKey) return true;
  if (user.MayBeSame(RealName, new_.LoginShape) && user.Key(RealName) == new_.LoginKey) return true;
  return user.MayBeSame(Login, new_.RealNameShape) && user.Key(Login) == new_.RealNameKey;
}

// All four pairings of login and real name are tried. "Blades" against "Blade" passes the shape
// test, with lengths 6 and 5 and one character more, and WithinOneEdit decides on the keys.
bool ExtraMatcher::SimilarMatches(Compared& user) {
  const std::string* new_keys[2] = {&new_.LoginKey, &new_.RealNameKey};
  const NameShape* new_shapes[2] = {&new_.LoginShape, &new_.RealNameShape};
  for (int field : {Login, RealName})
    for (int mine : {Login, RealName})
      if (user.MayBeOneEditFrom(field, *new_shapes[mine]) && WithinOneEdit(user.Key(field), *new_keys[mine]))
        return true;
  return false;
}

ExtraCheckSet ExtraMatcher::Match(const BaseUser& user) {
  ExtraCheckSet found;
  if (checks_.Has(ExtraCheck::Name) || checks_.Has(ExtraCheck::Similar)) {
    Compared compared(user, scratch_, scratch2_, outside_, lengths_);
    if (compared.MayMatch()) {
      if (checks_.Has(ExtraCheck::Name) && NameMatches(compared)) found.Add(ExtraCheck::Name);
      if (checks_.Has(ExtraCheck::Similar) && SimilarMatches(compared)) found.Add(ExtraCheck::Similar);
    }
  }
  if (checks_.Has(ExtraCheck::Phone) && PhoneMatchesDigits(user.Phone, new_.PhoneDigits)) found.Add(ExtraCheck::Phone);
  // The key keeps an address's digits in their order: addresses whose
  // digits differ differ.
  if (checks_.Has(ExtraCheck::Address) && !new_.AddressKey.empty() && DigitsAre(user.Address, new_.AddressDigits)) {
    AddressKeyInto(user.Address, address_key_);
    if (address_key_ == new_.AddressKey) found.Add(ExtraCheck::Address);
  }
  if (checks_.Has(ExtraCheck::Email) && !new_.EmailKey.empty() &&
      dos::SameIgnoringCase(dos::WithoutBlanksAround(user.Email), new_.EmailKey))
    found.Add(ExtraCheck::Email);
  if (checks_.Has(ExtraCheck::Ip) && !new_.IpKey.empty() &&
      dos::SameIgnoringCase(dos::WithoutBlanksAround(user.Ip), new_.IpKey))
    found.Add(ExtraCheck::Ip);
  return found;
}
