// DOOR32.SYS on any file a board may leave, named by QU_DROPFILE: the reader
// ends normally or by the termination protocol, and a file it reads gives
// no negative user number.
//
// The first byte chooses: bit 0 the status line, bit 1 the sysop's screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/session/drop_files.h"
#include "kit/session/session_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/process_end.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Fresh();
  const std::uint8_t choice = data[0];
  TempDir::Write("door32.sys", std::string(fuzz::Bytes(data + 1, size - 1)));
  ::setenv("QU_DROPFILE", "door32.sys", 1);
  SetSessionDefaults();
  Session.StatusLineOn = choice & 1;
  Session.ShowSysopScreen = choice & 2;
  if (!EndOf([] { GetDorinfo("1", ""); })) fuzz::Require(Session.UserNumber >= 0);
  ::unsetenv("QU_DROPFILE");
  dos::ResetSettingProblemsForTest();
  return 0;
}
