// A user.lst made from a board's own user base, for `userlist import`.
//
// User n becomes record n - 1, as the door's name test expects; a number
// the base does not use (a deleted user, a gap in the numbers) becomes a
// blank record carrying that number. Texts are cut to the rooms of the
// record (name and real name 36, address 144, phone 244 characters).
//
// The new list is written beside the old one under a temporary name,
// flushed to the disk and then renamed over it, so a door reading the list
// at that moment reads the old list or the new one, never part of one. It
// keeps the old list's permissions (the door opens the list for reading and
// writing). Anything that fails leaves the old list as it was. The list
// never takes the place of the base it is made from, nor of WWIV's base,
// whose name is user.lst too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/user_base/user_base.h"

struct ImportSummary {
  std::size_t Users = 0;         // records with a user
  std::size_t BlankRecords = 0;  // numbers without a user
  UserBaseFields Fields;         // what the source keeps; the rest is empty
};

// False, with `reason` set, when the source cannot be read in full, a user
// number does not fit a user.lst (1 to 32767), or the list cannot be written.
bool ImportUserList(const UserBaseSource& source, std::string_view list_path, ImportSummary& summary,
                    std::string& reason);
