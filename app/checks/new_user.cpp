/*
 * Looks the session's caller up in the run's user base and leaves his record in the global
 * NewUser. The base is chosen first, then opened and searched by the caller's names and, where one
 * is wanted, his user number. A base that does not open or stops early leaves NewUser empty and
 * lets the run go on. A caller missing from a base read without fault ends the process, except in
 * a run for the sysop only.
 */
#include "app/checks/new_user.h"

#include <memory>
#include <string>
#include <string_view>

#include "app/check_run.h"
#include "app/checks/new_user_lookup.h"
#include "app/door_log.h"
#include "app/message_file.h"
#include "app/run_output.h"
#include "app/user_base/new_user_number.h"
#include "app/user_base/user_base.h"
#include "app/user_base_choice.h"
#include "kit/common/colours.h"
#include "kit/common/exit_codes.h"
#include "kit/common/text.h"
#include "kit/session/node_use.h"
#include "kit/session/session_state.h"
#include "platform/dos/paths.h"
#include "platform/process/termination.h"

NewUserData NewUser;

NewUserData NewUserOf(const FoundUser& found) {
  NewUserData user;
  user.NewName = found.Name;
  user.NewRealName = found.RealName;
  user.NewAddress = found.Address;
  user.NewPhone = found.Phone;
  user.NewEmail = found.Email;
  user.NewIp = found.Ip;
  user.NewUserNumber = found.UserNumber;
  return user;
}

// Carries the same seven fields that NewUserOf fills, so a field added to one must be added to the
// other.
BaseUser AsBaseUser(const NewUserData& user) {
  BaseUser base_user;
  base_user.Name = user.NewName.View();
  base_user.RealName = user.NewRealName.View();
  base_user.Address = user.NewAddress.View();
  base_user.Phone = user.NewPhone.View();
  base_user.Email = user.NewEmail;
  base_user.Ip = user.NewIp;
  base_user.UserNumber = user.NewUserNumber;
  return base_user;
}

void FindNewUser() {
  // Cleared before anything can return, so that a failed lookup leaves an empty record and not an
  // earlier user's.
  NewUser = NewUserData{};
  Check.UserListUnreadable = false;
  Check.UserListFault.Clear();
  const ChosenBase& chosen = ChooseRunBase();
  // Read in every run, so that a bad value is named; a user.lst is never
  // searched by number.
  WantedNumber wanted = NewUserNumberWanted();
  if (chosen.Source.Format == UserBaseFormat::UserLst) wanted = WantedNumber{};
  if (chosen.FromSbbsData) {
    const dos::HostPath list = dos::Resolve(UserListName().View());
    WriteDoorLogLine("User base " + chosen.Value + " (SBBSDATA; there is no " +
                     (list.error == 0 ? list.path : UserListName().Str()) + ")");
  }
  if (chosen.WwivLayout) WriteDoorLogLine("User base wwiv:" + chosen.Source.Path + " (a user.lst in WWIV's layout)");
  std::unique_ptr<UserBase> base = OpenRunBase();
  if (!base) return;

  // A last name of "." marks a caller with a single name, who is looked up by the first name
  // alone.
  const std::string_view key = Session.UserLastName == "." ? Session.UserFirstName.View() : Session.UserName.View();
  FoundUser found;
  NumberCheck number_check;
  CallerNames caller = CallerNames::OfKey(key, chosen.Source.Format);
  caller.Login = Session.UserLogin.View();
  caller.Charset = Session.BoardCharset;
  caller.BaseCharset = chosen.Source.Charset;
  const bool have = FindNewUserInBase(*base, chosen.Source.Format, caller, wanted.Number, found, number_check);
  // Tested before `have`, so the message about the number is written whether or not the caller was
  // found.
  if (const std::string untrusted = UntrustedNumberText(wanted, number_check, FormatName(chosen.Source.Format));
      !untrusted.empty())
    AppendMessageLine(Cat({NameCase(Session.UserName), " - ", untrusted}));
  if (have) {
    if (const std::string numberless = NumberlessLookupText(wanted, chosen.Source.Format, found.UserNumber);
        !numberless.empty())
      AppendMessageLine(Cat({NameCase(Session.UserName), " - ", numberless}));
    NewUser = NewUserOf(found);
    return;
  }
  // A pass that stopped early has not shown the caller is not there.
  if (!base->Fault().empty()) {
    NoteBaseUnreadable("stopped early: " + base->Fault());
    return;
  }
  // Fault() was read above because the base is gone from here on.
  base.reset();
  ColourLine(colour::LightRed, "Um.. you're not in the userfile");
  NoteNotInBase(UserBaseName());
  // A check for the sysop only goes on with the run; any other run ends
  // here, so the door is given free again.
  if (Check.SysopOnly) return;
  // Must come before EndProcess, as nothing after that call is run.
  ReleaseInUse();
  proc::EndProcess(exit_code::Normal);
}
