// The display-file viewer on any file, its control codes included: the
// viewer ends normally or by the termination protocol. A key is typed at
// every wait (the first byte's choice of a pause answer and Enter by
// turns), and the clock moves on at each wait, so a file that waits for
// keys or time ends.
//
// The first byte chooses the pause mode (bits 0-1) and the key typed at the
// waits (bits 2-3: Enter, "N", "C", Space).
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/screen/display_file.h"
#include "kit/session/session_state.h"
#include "platform/video/video.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/process_end.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Fresh();
  SetSessionDefaults();
  Session.UseExitInfo = false;
  Session.LocalMode = true;
  Session.MinutesLeft = 60;
  Session.UserName = "JOHN SMITH";
  Session.UserFirstName = "JOHN";
  Session.UserLocation = "NEW YORK, NY";
  Session.VideoSegment = 0xB800;
  Session.VideoOffset = 0;
  Session.SnowCheck = false;
  video::ResetVideoForTest("VGA");
  const auto pause_mode = static_cast<std::uint8_t>(data[0] & 3);
  static const char* const keys[] = {"\r", "N", "C", " "};
  const char* key = keys[data[0] >> 2 & 3];
  // The chosen key and Enter by turns, so that a wait for Enter ends too.
  fuzz::Clock().on_wait = [key, turn = 0](int) mutable { keyboard::InjectForTest(turn++ % 2 ? "\r" : key); };
  TempDir::Write("show.ans", std::string(fuzz::Bytes(data + 1, size - 1)));

  (void)EndOf([pause_mode] { ShowFile(7, pause_mode, 14, "show.ans", ""); });
  return 0;
}
