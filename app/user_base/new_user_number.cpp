/*
 * Chooses the user number to look the new user up by and words two notes for the sysop about that
 * choice. Both notes start from the same WantedNumber, and an empty string means there is nothing
 * to tell.
 */
#include "app/user_base/new_user_number.h"

#include "kit/session/door32_sys.h"
#include "kit/session/session_state.h"
#include "platform/dos/settings.h"

namespace {

constexpr const char* UserNumberSetting = "MIRABEX_USER_NUMBER";

}  // namespace

WantedNumber NewUserNumberWanted() {
  const std::string_view value = dos::SettingValue(UserNumberSetting);
  // One that is no user number (named at start-up) is passed over.
  if (!value.empty()) {
    const std::int32_t number = UserNumberValue(value);
    if (number > 0) return WantedNumber{number, true};
  }
  // Session.UserNumber must be filled in before this call; a 0 there passes through as "no
  // number".
  return WantedNumber{Session.UserNumber, false};
}

std::string UntrustedNumberText(const WantedNumber& wanted, const NumberCheck& check, std::string_view base_name) {
  // Only these two verdicts get past here, so the else below can take NotTheCaller for granted.
  if (check.Verdict != NumberVerdict::Missing && check.Verdict != NumberVerdict::NotTheCaller) return std::string();
  std::string text = "User#" + std::to_string(wanted.Number) + " of " +
                     (wanted.FromSetting ? std::string(UserNumberSetting) : std::string("the drop file")) +
                     " not trusted: ";
  if (check.Verdict == NumberVerdict::Missing) {
    text += "no such user in the user base (" + std::string(base_name) + ")";
  } else {
    text += "that user (" + check.Name + ") has neither the caller's login nor his real name";
  }
  return text + "; the new user is found by name";
}

std::string NumberlessLookupText(const WantedNumber& wanted, UserBaseFormat format, std::int32_t found_number) {
  // A number given but not trusted is nonzero, so it yields no text here; UntrustedNumberText
  // covers that case.
  if (wanted.Number != 0 || format != UserBaseFormat::Wwiv) return std::string();
  return "No user number given: WWIV gives new users the numbers of deleted users, so User#" +
         std::to_string(found_number) + ", the newest user of the name, may not be the new user";
}
