// The user base the run reads, chosen once per run and kept in the run's
// state (Check.UserBase): the setting MIRABEX_USERS (FORMAT:PATH); unset,
// user.lst in the user-list directory of mirabex.cfg, read as WWIV's when it
// has WWIV's layout (a file of that name in the board's data directory), or,
// on Synchronet when that list is not there, the board's own base under
// SBBSDATA.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/user_base/user_base.h"
#include "kit/common/fixed_text.h"

struct ChosenBase {
  UserBaseSource Source;
  bool Named = false;  // by MIRABEX_USERS or SBBSDATA, not the configuration's user.lst
  bool FromSbbsData = false;
  bool WwivLayout = false;  // a user.lst named as the door's own, in WWIV's layout
  std::string Value;        // the setting's value, when named
  std::string Fault;        // why the value names no base
};

// Chooses the run's base afresh, as the settings and the configuration name
// it now, and keeps it; the checks begin with this.
const ChosenBase& ChooseRunBase();
// The run's base: the one kept, or, when no check has chosen one yet, the
// one chosen now.
const ChosenBase& RunBase();
// Opens the run's base; one that cannot be opened is noted unreadable and
// gives none.
std::unique_ptr<UserBase> OpenRunBase();
// The run notes a base that cannot be read, so the sysop learns the new
// user was not checked, with the reason.
void NoteBaseUnreadable(std::string_view reason);

// The run's base as the sysop's lines name it: the MIRABEX_USERS value (a
// long one cut), or the configuration's user.lst.
Text255 UserBaseName();
