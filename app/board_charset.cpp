/*
 * The setting wins when it holds a known word; otherwise the format of the user base named in the
 * environment decides the charset.
 */
#include "app/board_charset.h"

#include <string>

#include "app/checks/board_names.h"
#include "app/user_base/user_base.h"
#include "platform/dos/ascii.h"
#include "platform/dos/settings.h"

namespace {

constexpr const char* CharsetSetting = "MIRABEX_CHARSET";

dos::TextCharset CharsetOfNamedBase() {
  UserBaseSource source;
  std::string reason;
  // The reason is dropped: without a usable base the run gets code page 437, as it would for a
  // user.lst.
  if (!UserBaseFromEnvironment("", source, reason)) return dos::TextCharset::Cp437;
  return DefaultCharsetOf(source.Format);
}

}  // namespace

std::optional<dos::TextCharset> BoardCharsetValue(std::string_view value) {
  if (dos::SameIgnoringCase(value, "cp437")) return dos::TextCharset::Cp437;
  if (dos::SameIgnoringCase(value, "utf8") || dos::SameIgnoringCase(value, "utf-8")) return dos::TextCharset::Utf8;
  return std::nullopt;
}

dos::TextCharset RunBoardCharset() {
  if (const auto charset = BoardCharsetValue(dos::SettingValue(CharsetSetting))) return *charset;
  return CharsetOfNamedBase();
}

bool RunCasesEveryLetter(dos::TextCharset charset) {
  UserBaseSource source;
  std::string reason;
  // The charset is tested first, and source.Format is read only once the call has filled it.
  return charset == dos::TextCharset::Utf8 && UserBaseFromEnvironment("", source, reason) &&
         source.Format != UserBaseFormat::UserLst;
}
