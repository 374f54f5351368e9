// A board's user base, read one user at a time in the base's own order.
//
// The door checks a new user against the board's users. Which base it reads
// is the setting MIRABEX_USERS=FORMAT:PATH:
//
//   userlst:PATH     a file of 585-byte records (RemoteAccess / QuickBBS user.lst)
//   synchronet:PATH  Synchronet's user.tab (3.20 and later) or user.dat (older;
//                    chosen by a name ending in ".dat")
//   envy:PATH        Envy's users.sqlite3
//   enigma:PATH      ENiGMA's user.sqlite3
//   wwiv:PATH        WWIV's data/user.lst (1024-byte records)
//
// Unset, it is the user.lst of the configuration's user-list directory: read
// as WWIV's when it has WWIV's layout (app/user_base_choice.h).
//
// Every base is read as it lies on disk while the board runs: never locked,
// never written. A record the board is rewriting at that moment (a short or
// malformed record) is no user. A base keeps some of the fields or all of
// them: Envy and ENiGMA keep no phone numbers and no street addresses, and a
// check over a field its base does not keep is skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/unicode_text.h"

enum class UserBaseFormat { UserLst, Synchronet, Envy, Enigma, Wwiv };

struct UserBaseSource {
  UserBaseFormat Format = UserBaseFormat::UserLst;
  std::string Path;  // a Linux or a DOS name
  // The charset the reader gives its texts in. A base of UTF-8 (Envy,
  // ENiGMA) gives them as it keeps them for Utf8 and turns them into code
  // page 437 for Cp437 (a user.lst made from it takes that code page); the
  // other bases keep their bytes either way.
  dos::TextCharset Charset = dos::TextCharset::Cp437;
};

// The fields a base keeps besides the name, the real name and the number.
struct UserBaseFields {
  bool Address = true;
  bool Phone = true;
  bool Email = false;
  bool Ip = false;  // the address the user last called from
};

// One user as the base gives it. The texts are in the source's charset
// (UserBaseSource::Charset), cut to the base's own widths; they stay valid until the next Next() or
// NextBlock(), or the end of the reader. A field the base does not keep is
// empty.
struct BaseUser {
  std::string_view Name;  // the name the user logs on with (alias, login)
  std::string_view RealName;
  std::string_view Address;
  std::string_view Phone;
  std::string_view Email;
  std::string_view Ip;
  std::string_view Location;    // the city (Envy, ENiGMA, WWIV)
  std::int32_t UserNumber = 0;  // the board's own number of the user
};

// A reader gives its users one at a time (Next) or a block at a time
// (NextBlock), and overrides at least one of the two: each is made of the
// other by default. A reader that decodes whole blocks in place gives the
// checks a block per call, so a pass over a large base costs one call per
// block, not one per user. One pass uses one of the two.
class UserBase {
 public:
  virtual ~UserBase() = default;
  // The next user in the base's order; false after the last.
  virtual bool Next(BaseUser& user);
  // The next users in the base's order, at least one; empty after the last.
  virtual std::span<const BaseUser> NextBlock();
  // Empty when the pass ended at the base's end; otherwise why it stopped
  // early (a read error, a database that stayed busy), so that the checks
  // can say the new user was not checked against every user.
  const std::string& Fault() const { return fault_; }

 protected:
  std::string fault_;

 private:
  // Next() over the blocks: the block at hand and how much of it was given.
  std::span<const BaseUser> block_;
  std::size_t given_ = 0;
  // NextBlock() over Next(): a block of one.
  BaseUser single_;
};

// The base's name in the setting ("userlst", "synchronet", "envy", "enigma",
// "wwiv").
std::string_view FormatName(UserBaseFormat format);
UserBaseFields FieldsKept(UserBaseFormat format);
// True when the board may hand the door the user's real name in place of the
// name the user logs on with, so the new user is also looked for by real name.
bool FoundByRealName(UserBaseFormat format);

// Reads a MIRABEX_USERS value "FORMAT:PATH". False, with `reason` set, for an
// unknown format or an empty path.
bool ParseUserBaseSetting(std::string_view value, UserBaseSource& source, std::string& reason);

// The base named by MIRABEX_USERS in the environment, or `default_list`
// (the user.lst of the configuration) when it is unset or empty. False, with
// `reason` set, for a value that names no base.
bool UserBaseFromEnvironment(std::string_view default_list, UserBaseSource& source, std::string& reason);

// WWIV keeps its base as user.lst in its data directory, in a layout of its
// own: a userlst: source naming a file of that layout is read as WWIV's, by
// the Linux path its DOS name resolves to (the source becomes wwiv:PATH).
// True when it does; any other source stays as it is. The door's choice of
// its base and the user-list tool both decide it here.
bool TakeWwivLayout(UserBaseSource& source);

// Opens the base for one pass from its first user. Null, with `reason` set
// (the operating system's or SQLite's words), when it cannot be read.
std::unique_ptr<UserBase> OpenUserBase(const UserBaseSource& source, std::string& reason);
