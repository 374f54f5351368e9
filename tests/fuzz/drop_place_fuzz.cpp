// Where the drop file is looked for, on any QU_DROPDIR and QU_DROPFILE a
// board may give: the input is the two values, split at its first 00h byte
// (after the first byte), with a few drop files and directories in place.
// The reader ends normally or by the termination protocol; the name's parts
// (its directory, DOOR.SYS or not) are parts of the name.
//
// The first byte chooses: bit 0 QU_DROPDIR set, bit 1 QU_DROPFILE set, bit 2
// DOOR.SYS by default, bit 3 the drop files are FIFOs, bit 4 empty files.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/session/drop_files.h"
#include "kit/session/drop_place.h"
#include "kit/session/session_state.h"
#include "platform/dos/paths.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/process_end.h"

namespace {

void Place(const std::string& path, const std::string& content, bool fifo) {
  std::filesystem::remove(path);
  if (fifo) {
    mkfifo(path.c_str(), 0666);
  } else {
    TempDir::Write(path, content);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Fresh();
  const std::uint8_t choice = data[0];
  const std::string rest(fuzz::Bytes(data + 1, size - 1));
  const std::size_t split = rest.find('\0');
  const std::string dir = rest.substr(0, split);
  const std::string file = split == std::string::npos ? std::string() : rest.substr(split + 1);

  const bool fifo = choice & 8;
  const bool empty = choice & 16;
  std::filesystem::create_directories("node1/sub");
  const std::string dorinfo =
      empty ? "" : "BOARD\r\nSAM\r\nKELLER\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\nJOHN\r\nSMITH\r\nX\r\n1\r\n10\r\n60\r\n";
  const std::string door_sys = empty ? "" : "COM1:\r\n2400\r\n8\r\n1\r\n2400\r\nY\r\nY\r\nY\r\nY\r\nJOHN SMITH\r\n";
  for (const char* where : {"", "node1/", "node1/sub/"}) {
    Place(std::string(where) + "DORINFO1.DEF", dorinfo, fifo);
    Place(std::string(where) + "DOOR.SYS", door_sys, fifo);
    Place(std::string(where) + "DOOR32.SYS", door_sys, fifo);
  }

  // setenv takes no value with a 00h in it: the split saw to that.
  if (choice & 1) ::setenv("QU_DROPDIR", dir.c_str(), 1);
  if (choice & 2) ::setenv("QU_DROPFILE", file.c_str(), 1);
  SetSessionDefaults();
  Session.UseDoorSys = choice & 4;
  Session.ForceDorinfo1 = true;

  const std::string part = DirectoryPart(file);
  fuzz::Require(file.starts_with(part));
  (void)IsDoorSysName(file);
  (void)EndOf([] { GetDorinfo("1", ""); });

  ::unsetenv("QU_DROPDIR");
  ::unsetenv("QU_DROPFILE");
  dos::ResetSettingProblemsForTest();
  return 0;
}
