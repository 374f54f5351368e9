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
  if (!UserBaseFromEnvironment("", source, reason)) return dos::TextCharset::Cp437;
  return DefaultCharsetOf(source.Format);
}

}  // namespace

dos::TextCharset RunBoardCharset() {
  const std::string_view value = dos::SettingValue(CharsetSetting);
  if (dos::SameIgnoringCase(value, "cp437")) return dos::TextCharset::Cp437;
  if (dos::SameIgnoringCase(value, "utf8") || dos::SameIgnoringCase(value, "utf-8")) return dos::TextCharset::Utf8;
  if (!value.empty())
    dos::ReportSettingProblem(CharsetSetting, value, "neither cp437 nor utf8; the board's kind decides");
  return CharsetOfNamedBase();
}
