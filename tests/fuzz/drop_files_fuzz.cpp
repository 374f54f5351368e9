// The drop file reader on any file a board may leave: DORINFO1.DEF, DOOR.SYS,
// DOOR32.SYS, or EXITINFO.BBS after a sound DORINFO1.DEF. A file it cannot use ends the
// process by the termination protocol; nothing else may happen to it.
//
// The first byte chooses: bit 0 DOOR.SYS instead of DORINFO1.DEF, bit 1 the
// rest is EXITINFO.BBS, bit 2 the status line, bit 3 the sysop's screen,
// bit 4 the rest is a DOOR32.SYS named by QU_DROPFILE.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kit/session/drop_files.h"
#include "kit/session/session_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/process_end.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Fresh();
  const std::uint8_t choice = data[0];
  const auto file = fuzz::Bytes(data + 1, size - 1);

  SetSessionDefaults();
  Session.UseDoorSys = choice & 1;
  Session.UseExitInfo = choice & 2;
  Session.StatusLineOn = choice & 4;
  Session.ShowSysopScreen = choice & 8;
  Session.ForceDorinfo1 = true;

  TempDir::Write("dorinfo1.def", "");
  TempDir::Write("door.sys", "");
  TempDir::Write("exitinfo.bbs", "");
  unsetenv("QU_DROPFILE");
  if (choice & 16) {
    setenv("QU_DROPFILE", "door32.sys", 1);
    TempDir::Write("door32.sys", std::string(file));
  } else if (Session.UseExitInfo) {
    TempDir::Write(Session.UseDoorSys ? "door.sys" : "dorinfo1.def",
                   Session.UseDoorSys ? "JOHN SMITH\r\n1\r\n2400\r\n45\r\nG\r\n"
                                      : "My Board\r\nJOHN\r\nSYSOP\r\nCOM2\r\n2400 BAUD,N,8,1\r\n 0\r\nJANE\r\n"
                                        "DOE\r\nSpringfield\r\n1\r\n20\r\n45\r\n");
    TempDir::Write("exitinfo.bbs", std::string(file));
  } else {
    TempDir::Write(Session.UseDoorSys ? "door.sys" : "dorinfo1.def", std::string(file));
  }
  (void)EndOf([] { GetDorinfo("1", ""); });
  return 0;
}
