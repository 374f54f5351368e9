// One user record of Synchronet's user base, as the board stores it.
//
// user.tab (3.20 and later): fixed lines of 1000 bytes, 999 bytes of fields
// separated by tabs and padded with tabs, then LF; user n is the line at
// (n - 1) * 1000. Fields by index: 0 user number, 1 alias, 2 real name,
// 5 IP address of the last call, 7 netmail (e-mail), 8 street address,
// 11 phone, 16 misc flags in hexadecimal (bit 0: deleted).
//
// user.dat (up to 3.19): records of 834 bytes, fields at fixed offsets and
// padded with ETX (03h): alias 0, real name 25, netmail 184, street address
// 246, phone 326, misc flags 538 (8 hexadecimal digits). It keeps no IP
// address.
//
// Widths: alias 25, real name 25, IP address 45, netmail 60, street address
// 30, phone 12; a longer field is cut there. Bytes are kept as they are
// (code page 437).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/user_base/user_base.h"

constexpr std::size_t UserTabLineSize = 1000;
constexpr std::size_t UserDatRecordSize = 834;

constexpr std::size_t SynchronetAliasWidth = 25;
constexpr std::size_t SynchronetNameWidth = 25;
constexpr std::size_t SynchronetAddressWidth = 30;
constexpr std::size_t SynchronetPhoneWidth = 12;
constexpr std::size_t SynchronetIpWidth = 45;
constexpr std::size_t SynchronetEmailWidth = 60;

enum class SynchronetRecordState {
  User,     // a user: the fields are set
  Deleted,  // a deleted user's slot
  NoUser,   // an empty slot, or a record the board is writing right now
};

// `line` is what was read at the line's place: a line cut short by the end
// of the file, a line without its LF, with a CR, LF or NUL among its fields,
// with fewer than 17 fields, misc flags that are not hexadecimal or a user
// number other than `user_number` is a line being written: no user. So is
// a line without an alias. A user's fields are set in `fields` (the alias
// is its Name; its number is left alone), pointing into `line`.
SynchronetRecordState ParseUserTabLine(std::string_view line, std::uint32_t user_number, BaseUser& fields);

// The same for one record of user.dat: a record cut short, misc flags that
// are not 8 hexadecimal digits, or no alias is no user.
SynchronetRecordState ParseUserDatRecord(std::string_view record, BaseUser& fields);
