// The three checks of the new user on any user list: the new user is the
// caller named in the list's last whole record, so that the checks reach
// the comparisons. Whatever the list holds, the checks end normally or by
// the termination protocol, and the sysop's message file gets whole lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/check_run.h"
#include "app/checks/duplicate_check.h"
#include "app/checks/illegal_characters.h"
#include "app/checks/new_user.h"
#include "kit/session/session_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/process_end.h"
#include "tests/support/user_list_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Fresh();
  SetSessionDefaults();
  Session.LocalMode = true;
  Session.SysopName = "John Sysop";
  Check = CheckRunState{};
  Check.UserListDir = ".\\";
  Check.MessageFileName = "user.msg";
  NewUser = NewUserData{};
  TempDir::Write("user.msg", "");
  TempDir::Write("user.lst", std::string(fuzz::Bytes(data, size)));
  if (size >= UserRecordSize) {
    const std::size_t last = (size / UserRecordSize - 1) * UserRecordSize;
    Session.UserName = DecodeUserRecord(data + last).Name.View();
  } else {
    Session.UserName = "Pat Newcomer";
  }

  if (!EndOf(FindNewUser)) {
    (void)EndOf(CheckDuplicates);
    proc::ResetForTest();
    (void)EndOf(CheckNameCharacters);
  }
  const std::string message = TempDir::Read("user.msg");
  fuzz::Require(message.empty() || message.ends_with("\r\n"));
  return 0;
}
