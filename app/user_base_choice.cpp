#include "app/user_base_choice.h"

#include <cstddef>
#include <cstdlib>

#include "app/check_run.h"
#include "app/configuration.h"
#include "kit/common/file_checks.h"
#include "kit/session/session_state.h"
#include "platform/dos/settings.h"

namespace {

constexpr const char* UserBaseSetting = "MIRABEX_USERS";

ChosenBase ChooseBase() {
  ChosenBase chosen;
  const std::string_view value = dos::SettingValue(UserBaseSetting);
  chosen.Named = !value.empty();
  if (chosen.Named) chosen.Value = std::string(value);
  if (!UserBaseFromEnvironment(UserListName().View(), chosen.Source, chosen.Fault))
    chosen.Fault = std::string(UserBaseSetting) + ": " + chosen.Fault;
  // On Synchronet, which sets SBBSDATA for every door and keeps no
  // user.lst, the board's own base when the configuration's list is not
  // there.
  const std::string_view data = dos::SettingValue("SBBSDATA");
  if (!chosen.Named && !data.empty() && !FileExists(chosen.Source.Path)) {
    chosen.Source = UserBaseSource{UserBaseFormat::Synchronet,
                                   std::string(data) + (data.back() == '/' ? "" : "/") + "user/user.tab"};
    chosen.Named = chosen.FromSbbsData = true;
    chosen.Value = "synchronet:" + chosen.Source.Path;
  }
  // WWIV keeps a user.lst of its own layout in its data directory: that file
  // is never read as 585-byte records, whether the configuration or
  // MIRABEX_USERS=userlst: names it, but as WWIV's, by its Linux path.
  if (chosen.Fault.empty()) chosen.WwivLayout = TakeWwivLayout(chosen.Source);
  // The board's texts in the board's charset.
  chosen.Source.Charset = Session.BoardCharset;
  return chosen;
}

}  // namespace

const ChosenBase& ChooseRunBase() {
  Check.UserBase = ChooseBase();
  return *Check.UserBase;
}

const ChosenBase& RunBase() { return Check.UserBase ? *Check.UserBase : ChooseRunBase(); }

std::unique_ptr<UserBase> OpenRunBase() {
  const ChosenBase& chosen = RunBase();
  std::string reason = chosen.Fault;
  std::unique_ptr<UserBase> base;
  if (reason.empty()) base = OpenUserBase(chosen.Source, reason);
  if (!base) NoteBaseUnreadable(reason);
  return base;
}

void NoteBaseUnreadable(std::string_view reason) {
  Check.UserListUnreadable = true;
  Check.UserListFault = reason;
}

// A long value is cut to its first characters, so that the rest of a line
// stays.
Text255 UserBaseName() {
  const ChosenBase& chosen = RunBase();
  if (!chosen.Named) return UserListName();
  constexpr std::size_t LongestValue = 100;
  std::string value = chosen.Value;
  if (value.size() > LongestValue) value = value.substr(0, LongestValue - 3) + "...";
  return Text255(value);
}
