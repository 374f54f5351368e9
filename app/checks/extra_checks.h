// The extra checks, for the sysop only: MIRABEX_CHECKS=LIST (comma-
// separated, "all" for every one) adds them to the three checks of every
// run. Each finding is one line in the sysop message file and is never
// shown to the caller.
//
//   name     real names alike but for case, blanks, punctuation and the
//            order of their words; and a user's login against another's
//            real name
//   phone    phone numbers by their digits (app/checks/match_keys.h)
//   address  street addresses alike but for case, blanks, punctuation and
//            the usual street words' short forms
//   email    e-mail addresses, case-blind
//   ip       the same IP address (loopback and empty addresses excepted)
//   similar  logins and real names of five characters or more, by the name
//            rule, within one edit of another user's (app/checks/one_edit.h)
//
// A pair that the check of the same field among the three already reported
// is not reported again by its extra counterpart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/checks/match_keys.h"
#include "app/user_base/user_base.h"

enum class ExtraCheck : std::uint8_t { Name, Phone, Address, Email, Ip, Similar };
inline constexpr std::size_t ExtraCheckCount = 6;

// The shortest name key the `similar` check looks at.
inline constexpr std::size_t ShortestSimilarName = 5;

struct ExtraCheckInfo {
  ExtraCheck Check;
  std::string_view Word;       // its name in MIRABEX_CHECKS and --checks
  std::string_view SysopText;  // " - Similar Phone Number New User#"
  std::string_view Link;       // the link in a report of groups: "similar phone"
};
// In the order their findings are reported.
extern const ExtraCheckInfo ExtraChecks[ExtraCheckCount];
const ExtraCheckInfo& InfoOf(ExtraCheck check);

class ExtraCheckSet {
 public:
  static ExtraCheckSet All() { return ExtraCheckSet((1u << ExtraCheckCount) - 1); }
  ExtraCheckSet() = default;
  bool Has(ExtraCheck check) const { return bits_ & Bit(check); }
  void Add(ExtraCheck check) { bits_ |= Bit(check); }
  void Remove(ExtraCheck check) { bits_ &= ~Bit(check); }
  bool Empty() const { return bits_ == 0; }
  bool operator==(const ExtraCheckSet&) const = default;

 private:
  explicit ExtraCheckSet(unsigned bits) : bits_(bits) {}
  static unsigned Bit(ExtraCheck check) { return 1u << static_cast<unsigned>(check); }
  unsigned bits_ = 0;
};

// Reads a list "phone,name" (case-blind, blanks around a name dropped, empty
// items passed over; "all" for every check). False, with `reason` naming the
// words it does not know, when one is no check; `checks` then holds the
// others.
bool ParseExtraChecks(std::string_view list, ExtraCheckSet& checks, std::string& reason);
// The checks MIRABEX_CHECKS names; a value with words that are no check is
// reported as the setting's problem (the door log names it), and the
// checks it does name are made.
ExtraCheckSet ExtraChecksFromEnvironment();

// The extra checks a pair's findings among the three leave to report: the
// counterparts of those reported are taken out (a same real name takes out
// `name` and `similar`, and `name` takes out `similar`).
ExtraCheckSet StillToReport(ExtraCheckSet found, bool same_real_name, bool same_phone, bool same_address);

// The keys of one user, made once, for comparing with many others.
struct UserKeys {
  std::string LoginKey, RealNameKey;  // NameKey
  NameShape LoginShape, RealNameShape;
  std::string PhoneDigits, AddressKey, AddressDigits, EmailKey, IpKey;
};
UserKeys KeysOf(const BaseUser& user, ExtraCheckSet checks);

// Compares the new user with other users by the extra checks.
class ExtraMatcher {
 public:
  ExtraMatcher(ExtraCheckSet checks, const BaseUser& new_user);
  ExtraCheckSet Checks() const { return checks_; }
  // The extra checks by which `user` is like the new user.
  ExtraCheckSet Match(const BaseUser& user);

 private:
  struct Compared;
  bool NameMatches(Compared& user);
  bool SimilarMatches(Compared& user);

  ExtraCheckSet checks_;
  UserKeys new_;
  OutsideCount outside_;       // of the new user's names' characters
  std::uint64_t lengths_ = 0;  // bit n: a name of length n may match
  // Keys of the user compared, made in place.
  std::string scratch_, scratch2_, address_key_;
};

// True when two users' keys link them by `check` (the same rule as Match).
bool KeysMatch(ExtraCheck check, const UserKeys& a, const UserKeys& b);
