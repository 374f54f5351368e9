/*
 * Settles which user base is read and opens the reader for it. A source comes from the environment
 * setting or the configuration's list, TakeWwivLayout() may then turn a userlst source into a wwiv
 * one, and OpenUserBase() picks the reader by the resulting format, so the layout test has to come
 * before the opening. The default Next() and NextBlock() are written in terms of each other, and a
 * reader breaks that circle by overriding one.
 */
#include "app/user_base/user_base.h"

#include <cstdlib>

#include "app/user_base/enigma_base.h"
#include "app/user_base/envy_base.h"
#include "app/user_base/synchronet_base.h"
#include "app/user_base/user_lst_base.h"
#include "app/user_base/wwiv_base.h"
#include "platform/dos/ascii.h"
#include "platform/dos/paths.h"
#include "platform/dos/settings.h"

namespace {

struct FormatEntry {
  std::string_view Name;
  UserBaseFormat Format;
};

constexpr FormatEntry Formats[] = {
    {"userlst", UserBaseFormat::UserLst}, {"synchronet", UserBaseFormat::Synchronet},
    {"envy", UserBaseFormat::Envy},       {"enigma", UserBaseFormat::Enigma},
    {"wwiv", UserBaseFormat::Wwiv},
};

}  // namespace

// Hands out block_ entry by entry and asks for another block once given_ reaches its size. An
// empty block leaves the two equal, so a call after the end asks NextBlock() again instead of
// indexing past the block.
bool UserBase::Next(BaseUser& user) {
  if (given_ == block_.size()) {
    block_ = NextBlock();
    given_ = 0;
    if (block_.empty()) return false;
  }
  user = block_[given_++];
  return true;
}

std::span<const BaseUser> UserBase::NextBlock() {
  if (!Next(single_)) return {};
  // The span points at single_, so the next call overwrites the user given before.
  return {&single_, 1};
}

std::string_view FormatName(UserBaseFormat format) {
  for (const FormatEntry& entry : Formats)
    if (entry.Format == format) return entry.Name;
  return "userlst";
}

// The four values stand in the order address, phone, e-mail, IP address.
UserBaseFields FieldsKept(UserBaseFormat format) {
  switch (format) {
    case UserBaseFormat::Envy:
      return UserBaseFields{false, false, true, false};
    case UserBaseFormat::Enigma:
      return UserBaseFields{false, false, true, false};
    case UserBaseFormat::Synchronet:
    case UserBaseFormat::Wwiv:
      return UserBaseFields{true, true, true, true};
    case UserBaseFormat::UserLst:
      break;
  }
  return UserBaseFields{true, true, false, false};
}

bool FoundByRealName(UserBaseFormat format) { return format != UserBaseFormat::UserLst; }

bool ParseUserBaseSetting(std::string_view value, UserBaseSource& source, std::string& reason) {
  // Split at the first colon, so a DOS path keeps its own: userlst:C:\BBS\USER.LST gives the path
  // C:\BBS\USER.LST.
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos) {
    reason = "not FORMAT:PATH (formats: userlst, synchronet, envy, enigma, wwiv)";
    return false;
  }
  const std::string_view name = value.substr(0, colon);
  const std::string_view path = value.substr(colon + 1);
  for (const FormatEntry& entry : Formats) {
    if (!dos::SameIgnoringCase(entry.Name, name)) continue;
    if (path.empty()) {
      reason = "no path after \"" + std::string(entry.Name) + ":\"";
      return false;
    }
    // Reached after both tests, so a refused value leaves source as it was. Charset is not touched
    // in either case.
    source.Format = entry.Format;
    source.Path = std::string(path);
    return true;
  }
  reason = "unknown format \"" + std::string(name) + "\" (formats: userlst, synchronet, envy, enigma, wwiv)";
  return false;
}

bool UserBaseFromEnvironment(std::string_view default_list, UserBaseSource& source, std::string& reason) {
  const std::string_view value = dos::SettingValue("MIRABEX_USERS");
  if (value.empty()) {
    // This replaces the whole source, so Charset goes back to Cp437 here, while a parsed setting
    // keeps the caller's.
    source = UserBaseSource{UserBaseFormat::UserLst, std::string(default_list)};
    return true;
  }
  return ParseUserBaseSetting(value, source, reason);
}

bool TakeWwivLayout(UserBaseSource& source) {
  if (source.Format != UserBaseFormat::UserLst) return false;
  const dos::HostPath list = dos::Resolve(source.Path);
  if (list.error != 0 || !IsWwivUserListFile(list.path)) return false;
  source.Format = UserBaseFormat::Wwiv;
  source.Path = list.path;
  return true;
}

std::unique_ptr<UserBase> OpenUserBase(const UserBaseSource& source, std::string& reason) {
  switch (source.Format) {
    case UserBaseFormat::UserLst:
      return OpenUserLstBase(source.Path, reason);
    case UserBaseFormat::Synchronet:
      return OpenSynchronetBase(source.Path, reason);
    case UserBaseFormat::Envy:
      return OpenEnvyBase(source.Path, source.Charset, reason);
    case UserBaseFormat::Enigma:
      return OpenEnigmaBase(source.Path, source.Charset, reason);
    case UserBaseFormat::Wwiv:
      return OpenWwivBase(source.Path, reason);
  }
  reason = "unknown format";
  return nullptr;
}
