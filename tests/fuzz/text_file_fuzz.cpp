// The text-file reader and the append's cut at the end mark, on any file.
//
// Reading: every line fits the capacity asked for and holds no CR, LF or
// 1Ah. Appending: the file keeps its bytes up to the first 1Ah within its
// last 128 bytes (all of them when there is none there), and the new line
// follows whole. The first byte is the capacity.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos/files.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Fresh();
  const std::size_t capacity = data[0];
  const std::string file(fuzz::Bytes(data + 1, size - 1));
  TempDir::Write("input.txt", file);

  dos::TextFile reader("INPUT.TXT");
  fuzz::Require(reader.TryReset() == 0);
  std::size_t lines = 0;
  while (!reader.Eof()) {
    std::string line;
    fuzz::Require(reader.TryReadLine(line, capacity) == 0);
    fuzz::Require(line.size() <= capacity);
    fuzz::Require(line.find_first_of("\r\n\x1A") == std::string::npos);
    fuzz::Require(++lines <= file.size());
  }
  fuzz::Require(reader.TryClose() == 0);

  dos::TextFile appender("INPUT.TXT");
  fuzz::Require(appender.TryAppend() == 0);
  fuzz::Require(appender.TryWriteLine("appended") == 0);
  fuzz::Require(appender.TryClose() == 0);

  const std::size_t tail_start = file.size() > 128 ? file.size() - 128 : 0;
  const std::size_t mark = file.find('\x1A', tail_start);
  const std::string kept = mark == std::string::npos ? file : file.substr(0, mark);
  fuzz::Require(TempDir::Read("input.txt") == kept + "appended\r\n");
  return 0;
}
