// Synchronet's main.ini on any text: the questions of [newuser] are read or
// not known, and a value that is no number says so and leaves them
// unknown. A questions= line put into the [newuser] section of any text
// before its other sections is what that text is read to ask.
//
// The first four bytes are that line's number; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/user_base/synchronet_questions.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t bits = static_cast<std::uint32_t>(data[0]) << 24 | static_cast<std::uint32_t>(data[1]) << 16 |
                             static_cast<std::uint32_t>(data[2]) << 8 | data[3];
  const std::string ini(fuzz::Bytes(data + 4, size - 4));

  std::string fault;
  const SynchronetQuestions questions = ParseSynchronetQuestions(ini, fault);
  if (!fault.empty()) fuzz::Require(!questions.Known && questions.Bits == 0);
  if (!questions.Known) fuzz::Require(questions.Asks(synchronet_question::Phone));

  // The file's own sections come after; a later [newuser] section of the
  // file may give its own questions, so only the number's reading is sure
  // when the file has none that read.
  std::string first_fault;
  const std::string given = "[newuser]\nquestions=0x" + [&] {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", bits);
    return std::string(hex);
  }() + "\n[other]\n" + ini;
  const SynchronetQuestions read = ParseSynchronetQuestions(given, first_fault);
  if (!questions.Known && fault.empty()) fuzz::Require(read.Known && read.Bits == bits && first_fault.empty());
  return 0;
}
