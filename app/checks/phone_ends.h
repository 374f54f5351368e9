// The extra `phone` check of a duplicate search: phone numbers by their
// digits, equal ones linked as one value, and a number that is the end of a
// longer one near it.
#pragma once

#include "app/checks/duplicate_links.h"

namespace duplicates {

// Equal digits are one number, and link their users; a number that is the
// end of a longer one (ShortestPhoneEnd digits or more) is near it. Only
// numbers shorter than the longest can be such an end: they are kept, and
// the ends of each user's number looked up among them, one length at a
// time, and only the lengths some number has.
void LinkPhoneDigits(const UserStore& store, Found& found);

}  // namespace duplicates
