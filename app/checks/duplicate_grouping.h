// The groups and pairs of a duplicate search's report, made of what the
// checks found: each pair's links once, a link or shared value that a check
// of the same field made again dropped, the users that equal values join
// gathered into groups, and the near links of two users of no one group
// listed as pairs.
#pragma once

#include "app/checks/duplicate_groups.h"
#include "app/checks/duplicate_links.h"

namespace duplicates {

void MakeGroups(const UserStore& store, Found& found, DuplicateReport& report);

}  // namespace duplicates
