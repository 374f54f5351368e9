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

// The line in the door log that names a file the door could not use.
bool LogNames(const Board& board, std::string_view line) {
  for (const std::string& logged : Lines(board.Read("MIRABEX.LOG"))) {
    if (logged.ends_with(line)) return true;
  }
  return false;
}

// A FIFO or a device as the drop file is never waited for or read: the door
// ends at once with the drop file's own exit code, and the door log says
// why. (A FIFO used to hold the door in its open for ever, where SIGTERM
// and SIGHUP could not end it; /dev/zero was read at full speed for a line
// end that never came.)
TEST_F(HostileInputTest, AFifoOrADeviceAsTheDropFileEndsTheDoorAtOnce) {
  fs::remove(board.PathOf("DORINFO1.DEF"));
  ASSERT_EQ(mkfifo(board.PathOf("DORINFO1.DEF").c_str(), 0666), 0);
  {
    DoorProcess door({.directory = board.Dir()});
    EXPECT_EQ(door.WaitForEnd(), 4) << door.Transcript();
    EXPECT_TRUE(LogNames(board, "File dorinfo1.def: not a regular file; the door ends with exit code 4"))
        << board.Read("MIRABEX.LOG");
  }
  for (const std::string& given : {std::string("/dev/zero"), std::string("DOOR.SYS")}) {
    SCOPED_TRACE(given);
    if (given == "DOOR.SYS") {
      ASSERT_EQ(mkfifo(board.PathOf("DOOR.SYS").c_str(), 0666), 0);
    }
    DoorProcess door({.directory = board.Dir(), .environment = {"QU_DROPFILE=" + given}});
    const int code = given == "DOOR.SYS" ? 5 : 4;
    EXPECT_EQ(door.WaitForEnd(), code) << door.Transcript();
    EXPECT_TRUE(LogNames(board, "Setting QU_DROPFILE=" + given + ": not a regular file")) << board.Read("MIRABEX.LOG");
    EXPECT_FALSE(board.Exists("MIRABEX.ON"));
  }
}

// A FIFO, or a link to another file, as MIRABEX.ON: the caller is told the
// door is in use with the door's own notice, the file the link leads to is
// never shown, and nothing is removed. (A FIFO hung every node in its open;
// a link sent the caller the whole of the file it led to.)
TEST_F(HostileInputTest, AnInUseFileThatIsNoRegularFileIsNeitherShownNorRemoved) {
  board.Write("private.txt", "SECRET CONTENT\r\n");
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "FIFO");
    const std::string in_use = board.PathOf("MIRABEX.ON");
    if (link) {
      ASSERT_EQ(symlink(board.PathOf("private.txt").c_str(), in_use.c_str()), 0);
    } else {
      ASSERT_EQ(mkfifo(in_use.c_str(), 0666), 0);
    }
    DoorProcess door({.directory = board.Dir()});
    ASSERT_TRUE(door.CallerWaitsFor("is currently being played on another node.")) << door.Transcript();
    ASSERT_TRUE(door.CallerWaitsFor("Hit RETURN to continue :")) << door.Transcript();
    door.CallerSends("\r");
    EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
    EXPECT_EQ(door.Caller().find("SECRET"), std::string::npos) << door.Transcript();
    struct stat st {};
    ASSERT_EQ(lstat(in_use.c_str(), &st), 0);
    EXPECT_EQ(link ? S_ISLNK(st.st_mode) : S_ISFIFO(st.st_mode), true);
    EXPECT_EQ(board.Read("private.txt"), "SECRET CONTENT\r\n");
    fs::remove(in_use);
  }
}

// A FIFO as the Synchronet user base: the base cannot be read, the message
// file says why, and the caller goes on.
TEST_F(HostileInputTest, AFifoAsTheUserBaseIsAnUnreadableBase) {
  ASSERT_EQ(mkfifo(board.PathOf("user.tab").c_str(), 0666), 0);
  DoorProcess door({.directory = board.Dir(), .environment = {"MIRABEX_USERS=synchronet:user.tab"}});
  EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
  EXPECT_NE(board.Read(Board::MessageFile).find("(cannot open user.tab: not a regular file)"), std::string::npos)
      << Printable(board.Read(Board::MessageFile));
}

}  // namespace
