// Hostile input on the real door: control bytes in a caller's name and in
// the texts of errors, files in the shared directories that are not regular
// files or are links, drop files that are empty or not text, long paths in
// the settings. The door ends by itself with the exit code such a file
// calls for, says why in the door log, follows no link and writes no
// control byte into a sysop's file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/board_test.h"

namespace {

namespace fs = std::filesystem;

// No byte 00h-1Fh or 7Fh in the text but the CR LF that end its lines.
void ExpectNoControlBytes(std::string_view text) {
  std::string without_line_ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    without_line_ends += text[i];
  }
  for (const char c : without_line_ends) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << Printable(text);
    if (byte < 0x20 || byte == 0x7F) return;
  }
}

class HostileInputTest : public BoardTest {};

// A caller's name with a terminal's window-title sequence, a colour change
// and a bell: the door log, the message file, standard error and the in-use
// file get "?" for every control byte, and keep the letters.
TEST_F(HostileInputTest, ControlBytesInACallersNameReachNoSysopFile) {
  board.WriteDropFile(Caller{.first = "JOHN\x1B]0;OWNED\x07", .last = "SMITH\x1B[31m\x7F\x84"});
  std::vector<ListedUser> users = StandardUsers();
  users[4].name = users[4].real_name = "John\x1B]0;owned\x07 Smith\x1B[31m\x7F\x84";
  board.WriteUserList(users);
  DoorProcess door({.directory = board.Dir()});
  ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
  const std::string in_use = board.Read("MIRABEX.ON");
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  const std::string log = board.Read("MIRABEX.LOG");
  const std::string message = board.Read(Board::MessageFile);
  for (const std::string& text : {log, message}) {
    SCOPED_TRACE(Printable(text));
    ExpectNoControlBytes(text);
    EXPECT_NE(text.find("?]0;"), std::string::npos);
  }
  // Standard error has LF line ends.
  std::string errors = door.Errors();
  std::erase(errors, '\n');
  ExpectNoControlBytes(errors);
  EXPECT_NE(errors.find("?[31"), std::string::npos) << Printable(errors);
  // The in-use file keeps its own line ends and its 01h wait; its first line
  // has no control byte.
  const std::string first_line = in_use.substr(0, in_use.find("\r\n"));
  ExpectNoControlBytes(first_line);
  EXPECT_NE(first_line.find("?]0;"), std::string::npos) << Printable(in_use);
}

}  // namespace
