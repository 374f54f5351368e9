// The checks a base cannot make, and the sysop's line that names them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/user_base/user_base.h"

// Why a duplicate check is skipped.
enum class SkipReason {
  None,
  NotKept,   // the base keeps no such field for anyone
  NotAsked,  // the board does not ask new users for it
  NotGiven,  // on a board's own base: the new user's field is empty
};

// A check and the words the sysop's line names it by; made with its fields
// named, since the words of several checks are alike.
struct DuplicateCheck {
  std::string_view Label;     // the check: "real name"
  std::string_view Singular;  // the new user's field he did not give: "real name"
  std::string_view Plural;    // the field no user has: "real names"
  std::string_view Question;  // the field as the board asks it: "real name"
  SkipReason Skip = SkipReason::None;
};

// A field the base does not keep is never compared: every user would match
// every other. On a board's own base an empty field of the new user is not
// compared either (the board did not ask for it, or the user gave none); in
// a user.lst empty fields match each other.
SkipReason SkipFor(bool kept, bool board_base, std::string_view new_value, bool asked = true);

// "Phone and address checks skipped: the user base (envy) keeps no phone
// numbers or addresses", and the like for every reason there is; empty when
// no check is skipped.
std::string SkippedChecksText(std::span<const DuplicateCheck> checks, UserBaseFormat format);
