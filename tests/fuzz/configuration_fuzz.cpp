// mirabex.cfg on any bytes. It is read, or ends the read by the termination
// protocol (a run-time error of the text file); every value read holds no
// line end and fits its room; each directory that has room ends with its
// backslash; and the message file is named from the directory and the tag.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/check_run.h"
#include "app/configuration.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/process_end.h"

namespace {

void RequireLineFree(std::string_view value) {
  fuzz::Require(value.size() <= 255);
  fuzz::Require(value.find_first_of("\r\n") == std::string_view::npos);
}

void RequireDirectory(std::string_view dir) {
  RequireLineFree(dir);
  fuzz::Require(dir.size() == 255 || dir.ends_with('\\'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Fresh();
  Check = CheckRunState{};
  TempDir::Write("mirabex.cfg", std::string(fuzz::Bytes(data, size)));
  bool read = false;
  if (EndOf([&] { read = TryReadConfiguration(); })) return 0;
  fuzz::Require(read);
  RequireDirectory(Check.ConfigDir.View());
  RequireDirectory(Check.UserListDir.View());
  RequireDirectory(Check.MessageDir.View());
  RequireLineFree(Check.MessageTag.View());
  const std::string name(Check.MessageFileName.View());
  const std::string expected =
      std::string(Check.MessageDir.View()) + "user" + std::string(Check.MessageTag.View()) + ".msg";
  fuzz::Require(name == expected.substr(0, 255));
  fuzz::Require(UserListName().View() == (std::string(Check.UserListDir.View()) + "user.lst").substr(0, 255));
  return 0;
}
