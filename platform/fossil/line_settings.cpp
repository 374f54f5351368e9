/*
 * Registers the caller's line settings as table rows, each with a check that runs the value
 * through its own parser and returns an empty string to accept it or a complaint to refuse it.
 */
#include "platform/fossil/line_settings.h"

#include <string>
#include <string_view>

#include "platform/dos/settings.h"
#include "platform/fossil/caller_charset.h"
#include "platform/fossil/line_binding.h"

namespace fossil {
namespace {

// The port digit is the name's last character, so a bad QU_COM3 value reports COM3; the name must
// not be empty.
std::string CheckBinding(std::string_view name, std::string_view value) {
  if (ParseLineBinding(std::string(value))) return std::string();
  return std::string(NotALine) + "; COM" + std::string(1, name.back()) + " has no driver";
}

// The name is ignored because a single row uses this check.
std::string CheckCharset(std::string_view, std::string_view value) {
  if (ParseCallerCharset(value)) return std::string();
  return "neither cp437 nor utf8; the caller gets code page 437";
}

constexpr dos::SettingRow LineSettings[] = {
    {.name = "QU_COM",
     .last = "1234",
     .layer = dos::SettingLayer::Platform,
     .fallback = "stdio",
     .check = CheckBinding,
     .form = "",
     .words = "the caller's line: stdio, fd:N, a device, tcp:HOST:PORT or none; then ,telnet or ,raw"},
    {.name = "QU_CALLER_CHARSET",
     .layer = dos::SettingLayer::Platform,
     .fallback = "cp437",
     .check = CheckCharset,
     .form = "",
     .words = "the caller's terminal: cp437 or utf8"},
};

}  // namespace

void RegisterLineSettings() { dos::RegisterSettings(LineSettings); }

}  // namespace fossil
