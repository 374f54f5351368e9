// A read of a base that ends the run with a run-time error (a user.lst cut
// in a record), said with its reason; the base being read names it.
#pragma once

#include "app/user_base/user_base.h"

namespace userlist {

// The base being read, for the reason of a read that ends the run.
extern UserBaseSource reading;

// A read of a base that ended the run with a run-time error (the user.lst
// reader stops at a partial record as the door does, with I/O error 100):
// exit 2, and why.
void ReadEnded();

}  // namespace userlist
