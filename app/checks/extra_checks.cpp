#include "app/checks/extra_checks.h"

#include "app/checks/one_edit.h"
#include "platform/dos/ascii.h"
#include "platform/dos/settings.h"

namespace {

constexpr const char* ChecksSetting = "MIRABEX_CHECKS";

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool LongEnough(const NameShape& shape) { return shape.Length >= ShortestSimilarName; }

}  // namespace

const ExtraCheckInfo ExtraChecks[ExtraCheckCount] = {
    {ExtraCheck::Name, "name", " - Similar REAL Name New User#", "similar real name"},
    {ExtraCheck::Phone, "phone", " - Similar Phone Number New User#", "similar phone number"},
    {ExtraCheck::Address, "address", " - Similar Address New User#", "similar address"},
    {ExtraCheck::Email, "email", " - Same E-mail New User#", "same e-mail"},
    {ExtraCheck::Ip, "ip", " - Same IP Address New User#", "same IP address"},
    {ExtraCheck::Similar, "similar", " - Similar Name New User#", "name one letter apart"},
};

const ExtraCheckInfo& InfoOf(ExtraCheck check) { return ExtraChecks[static_cast<std::size_t>(check)]; }

bool ParseExtraChecks(std::string_view list, ExtraCheckSet& checks, std::string& reason) {
  checks = ExtraCheckSet();
  std::string unknown;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view word = Trimmed(list.substr(0, comma));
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
  const std::string_view value = dos::SettingValue(ChecksSetting);
  ExtraCheckSet checks;
  std::string reason;
  if (!ParseExtraChecks(value, checks, reason))
    dos::ReportSettingProblem(ChecksSetting, value, reason + "; the others are made");
  return checks;
}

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
    keys.AddressDigits = PhoneDigits(user.Address);
  }
  if (checks.Has(ExtraCheck::Email)) keys.EmailKey = EmailKey(user.Email);
  if (checks.Has(ExtraCheck::Ip)) keys.IpKey = IpKey(user.Ip);
  return keys;
}

bool KeysMatch(ExtraCheck check, const UserKeys& a, const UserKeys& b) {
  auto same = [](const std::string& x, const std::string& y) { return !x.empty() && x == y; };
  auto similar = [](const std::string& x, const std::string& y) {
    return x.size() >= ShortestSimilarName && y.size() >= ShortestSimilarName && WithinOneEdit(x, y);
  };
  switch (check) {
    case ExtraCheck::Name:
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
    : checks_(checks), new_(KeysOf(new_user, checks)) {}

// The keys of the user compared are made only when the shapes let them
// match: most users are passed over on their shapes and digits alone.
bool ExtraMatcher::NameMatches(const BaseUser& user, const NameShape& login, const NameShape& real_name) {
  bool real_name_made = false;
  auto real_name_key = [&]() -> const std::string& {
    if (!real_name_made) NameKeyInto(user.RealName, scratch_);
    real_name_made = true;
    return scratch_;
  };
  if (MayBeSameName(new_.RealNameShape, real_name) && real_name_key() == new_.RealNameKey) return true;
  if (MayBeSameName(new_.LoginShape, real_name) && real_name_key() == new_.LoginKey) return true;
  if (MayBeSameName(login, new_.RealNameShape)) {
    NameKeyInto(user.Name, scratch2_);
    if (scratch2_ == new_.RealNameKey) return true;
  }
  return false;
}

bool ExtraMatcher::SimilarMatches(const BaseUser& user, const NameShape& login, const NameShape& real_name) {
  const std::string_view fields[2] = {user.Name, user.RealName};
  const NameShape* shapes[2] = {&login, &real_name};
  const std::string* new_keys[2] = {&new_.LoginKey, &new_.RealNameKey};
  const NameShape* new_shapes[2] = {&new_.LoginShape, &new_.RealNameShape};
  for (int field = 0; field < 2; ++field) {
    if (!LongEnough(*shapes[field])) continue;
    bool made = false;
    for (int mine = 0; mine < 2; ++mine) {
      if (!LongEnough(*new_shapes[mine]) || !MayBeOneEditApart(*new_shapes[mine], *shapes[field])) continue;
      if (!made) NameKeyInto(fields[field], scratch_);
      made = true;
      if (WithinOneEdit(scratch_, *new_keys[mine])) return true;
    }
  }
  return false;
}

ExtraCheckSet ExtraMatcher::Match(const BaseUser& user) {
  ExtraCheckSet found;
  NameShape login, real_name;
  if (checks_.Has(ExtraCheck::Name) || checks_.Has(ExtraCheck::Similar)) {
    login = ShapeOfName(user.Name);
    real_name = ShapeOfName(user.RealName);
  }
  if (checks_.Has(ExtraCheck::Name) && NameMatches(user, login, real_name)) found.Add(ExtraCheck::Name);
  if (checks_.Has(ExtraCheck::Phone) && !new_.PhoneDigits.empty()) {
    PhoneDigitsInto(user.Phone, scratch_);
    if (SamePhoneDigits(new_.PhoneDigits, scratch_)) found.Add(ExtraCheck::Phone);
  }
  if (checks_.Has(ExtraCheck::Address) && !new_.AddressKey.empty()) {
    // The key keeps an address's digits in their order: addresses whose
    // digits differ differ.
    PhoneDigitsInto(user.Address, scratch_);
    if (scratch_ == new_.AddressDigits) {
      AddressKeyInto(user.Address, scratch_);
      if (scratch_ == new_.AddressKey) found.Add(ExtraCheck::Address);
    }
  }
  if (checks_.Has(ExtraCheck::Email) && !new_.EmailKey.empty() &&
      dos::SameIgnoringCase(Trimmed(user.Email), new_.EmailKey))
    found.Add(ExtraCheck::Email);
  if (checks_.Has(ExtraCheck::Ip) && !new_.IpKey.empty() && dos::SameIgnoringCase(Trimmed(user.Ip), new_.IpKey))
    found.Add(ExtraCheck::Ip);
  if (checks_.Has(ExtraCheck::Similar) && SimilarMatches(user, login, real_name)) found.Add(ExtraCheck::Similar);
  return found;
}
