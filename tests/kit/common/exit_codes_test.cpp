#include "kit/common/exit_codes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The README's list of exit codes, as one line: what lies between the
// sentence that opens it and the run-time errors that close it, with line
// breaks as blanks and the code marks dropped.
std::string ReadmeExitCodeList() {
  std::ifstream in(std::string(MIRABEX_SOURCE_DIR) + "/README.md");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::string_view opening = "Its exit code tells the board how it ended:";
  const std::size_t start = text.find(opening);
  if (start == std::string::npos) return "(no list of exit codes in README.md)";
  const std::size_t end = text.find("; after a run-time error", start);
  if (end == std::string::npos) return "(the list of exit codes in README.md has no end)";
  std::string list;
  for (char c : text.substr(start + opening.size(), end - start - opening.size())) {
    if (c == '`') continue;
    if (c == '\n') c = ' ';
    if (c == ' ' && (list.empty() || list.back() == ' ')) continue;
    list += c;
  }
  return list;
}

TEST(ExitCodes, TheReadmeListsEveryCodeInTheTablesWords) {
  std::ostringstream expected;
  for (const exit_code::Meaning& meaning : exit_code::Meanings) {
    if (&meaning != &exit_code::Meanings[0]) expected << ", ";
    expected << static_cast<int>(meaning.Value) << " " << meaning.Words;
  }
  EXPECT_EQ(ReadmeExitCodeList(), expected.str());
}

}  // namespace
