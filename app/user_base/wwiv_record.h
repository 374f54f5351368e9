// One user record of WWIV's user base (data/user.lst), as the board stores it.
//
// Records of 1024 bytes, user n at n * 1024; record 0 is all zeros, so the
// base holds size / 1024 - 1 users. Texts end at a NUL within their room:
// name (the alias, in capitals) at 0 in 31 bytes, real name 31/21, voice
// phone 59/13, data phone 72/13, street 85/31, city 116/31, e-mail 497/65.
// `inact` at 576: bit 0 a deleted user (whose data stay), bit 1 an inactive
// one. The address of the last call at 908: 16 bytes of IPv6, an IPv4
// address mapped (::ffff:a.b.c.d); all zeros before the first call ends,
// so while the board's new-user program runs. Bytes are kept as they are
// (code page 437).
//
// A deleted user's number is given to the next new user: the newest user
// need not be the highest number.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "app/user_base/user_base.h"

constexpr std::size_t WwivRecordSize = 1024;

// The longest text of an address of the last call ("a.b.c.d", or IPv6 as
// inet_ntop writes it), with room for its NUL.
constexpr std::size_t WwivIpTextRoom = 46;
using WwivIpText = std::array<char, WwivIpTextRoom>;

enum class WwivRecordState {
  User,     // a user: the fields are set
  Deleted,  // a deleted user, whose data are still there
  NoUser,   // record 0, an empty slot, a record cut short
};

// `record` is what was read at the record's place: one cut short by the end
// of the file, or without a name, is no user. A record's fields are set in
// `fields` (the city is its Location; its number is left alone): the texts
// point into `record`, the address (empty when the record holds none) into
// `ip_text`.
WwivRecordState ParseWwivRecord(std::string_view record, BaseUser& fields, WwivIpText& ip_text);

// Whether a file that begins with `head` (its first bytes, at most 1024) and
// is `size` bytes long is WWIV's user.lst: a whole number of 1024-byte
// records, the first of them all zeros. A user.lst of 585-byte records
// looks so only when its first two records are blank, numbers included, and
// it holds a multiple of 1024 records.
bool IsWwivUserList(std::string_view head, std::size_t size);
