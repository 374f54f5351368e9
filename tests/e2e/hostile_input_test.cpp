// Hostile input on the real door: control bytes in a caller's name and in
// the texts of errors, files in the shared directories that are not regular
// files or are links, drop files that are empty or not text, long paths in
// the settings. The door ends by itself with the exit code such a file
// calls for, says why in the door log, follows no link and writes no
// control byte into a sysop's file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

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

// A directory as the drop file ends the door with the drop file's own exit
// code and the reason (it used to be run-time error 5).
TEST_F(HostileInputTest, ADirectoryAsTheDropFileEndsWithItsOwnCode) {
  fs::remove(board.PathOf("DORINFO1.DEF"));
  fs::create_directory(board.PathOf("DORINFO1.DEF"));
  DoorProcess door({.directory = board.Dir()});
  EXPECT_EQ(door.WaitForEnd(), 4) << door.Transcript();
  EXPECT_TRUE(LogNames(board, "File dorinfo1.def: Is a directory; the door ends with exit code 4"))
      << board.Read("MIRABEX.LOG");
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
}

// An empty drop file, or one that is no text (2 GB of 00h bytes, a sparse
// file here), ends with the drop file's own exit code and a door-log line
// saying why (it used to end as exit 2, "Time Limit Exceeded").
TEST_F(HostileInputTest, AnEmptyDropFileOrOneThatIsNoTextEndsWithItsOwnCode) {
  struct Case {
    const char* name;     // the drop file
    std::uint64_t zeros;  // its size, all 00h; 0 for an empty file
    int code;
    const char* why;
  } cases[] = {
      {"DORINFO1.DEF", 0, 4, "File dorinfo1.def: it is empty; the door ends with exit code 4"},
      {"DORINFO1.DEF", 2ull << 30, 4,
       "File dorinfo1.def: it is no text file (it holds 00h bytes); the door ends with exit code 4"},
      {"DOOR.SYS", 0, 5, "File DOOR.SYS: it is empty; the door ends with exit code 5"},
      {"DOOR.SYS", 100, 5, "File DOOR.SYS: it is no text file (it holds 00h bytes); the door ends with exit code 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.zeros));
    board.Write(c.name, "");
    fs::resize_file(board.PathOf(c.name), c.zeros);
    std::vector<std::string> environment;
    if (std::string_view(c.name) == "DOOR.SYS") environment.push_back("QU_DROPFILE=DOOR.SYS");
    DoorProcess door({.directory = board.Dir(), .environment = environment});
    EXPECT_EQ(door.WaitForEnd(), c.code) << door.Transcript();
    EXPECT_TRUE(LogNames(board, c.why)) << board.Read("MIRABEX.LOG");
    EXPECT_FALSE(board.Exists("MIRABEX.ON"));
    fs::remove(board.PathOf(c.name));
  }
}

// A drop file whose first line has no end (text, then 20 GB of a sparse
// hole) is read no further than a mebibyte into that line: the door ends
// by itself at once with the drop file's own exit code. (It used to read
// the whole line, and ended 202 s after SIGTERM.)
TEST_F(HostileInputTest, ADropFileLineWithoutEndIsNotReadToItsEnd) {
  board.Write("DORINFO1.DEF", std::string(5000, 'A'));
  fs::resize_file(board.PathOf("DORINFO1.DEF"), 20ull << 30);
  DoorProcess door({.directory = board.Dir()});
  EXPECT_EQ(door.WaitForEnd(3000), 4) << door.Transcript();
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
  EXPECT_TRUE(LogNames(board,
                       "File dorinfo1.def: it is no text file (a line of it has no end); the door ends with "
                       "exit code 4"))
      << board.Read("MIRABEX.LOG");
}

// A FIFO in the place of any file the door opens by name (its
// configuration, its logs, the message file, the user list, the error
// report) never holds the door: it ends by itself and gives the door free.
TEST_F(HostileInputTest, NoFifoInAFilesPlaceHoldsTheDoor) {
  for (const std::string name : {"mirabex.cfg", "MIRABEX.LOG", "MSG/user1.msg", "user.lst", "PROG_ERR.LOG"}) {
    SCOPED_TRACE(name);
    Board fresh;
    fs::remove(fresh.PathOf(name));
    ASSERT_EQ(mkfifo(fresh.PathOf(name).c_str(), 0666), 0);
    DoorProcess door({.directory = fresh.Dir()});
    // Where the run reaches its prompt, the caller answers it.
    if (door.CallerWaitsFor(PromptText, 5000)) door.CallerSends(" ");
    const DoorEnd end = door.WaitForEnd();
    EXPECT_TRUE(end.exited) << Describe(end) << door.Transcript();
    EXPECT_FALSE(fresh.Exists("MIRABEX.ON"));
    struct stat st {};
    EXPECT_TRUE(lstat(fresh.PathOf(name).c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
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

// MIRABEX.LOG, the message file and PROG_ERR.LOG as links to another file
// whose last 128 bytes hold a 1Ah: that file is neither cut at its 1Ah nor
// written, the door ends by itself, and the refusal is told (on standard
// error where the door log itself is the link).
TEST_F(HostileInputTest, LinksInTheSharedDirectoriesAreNeverWrittenThrough) {
  const std::string victim = "precious line\r\n\x1Athe tail after the mark\r\n";
  board.Write("victim.txt", victim);
  const std::string target = board.PathOf("victim.txt");
  for (const std::string& name : {std::string("MIRABEX.LOG"), std::string(Board::MessageFile)}) {
    ASSERT_EQ(symlink(target.c_str(), board.PathOf(name).c_str()), 0);
  }
  {
    DoorProcess door({.directory = board.Dir()});
    const DoorEnd end = door.WaitForEnd();
    EXPECT_TRUE(end.exited) << door.Transcript();
    EXPECT_NE(end.code, 0) << door.Transcript();
    EXPECT_FALSE(board.Exists("MIRABEX.ON"));
    EXPECT_EQ(board.Read("victim.txt"), victim);
    for (const std::string name : {"MIRABEX.LOG", "MSG\\user1.msg"}) {
      EXPECT_NE(door.Errors().find("File " + name + ": a symbolic link; the door does not write through it"),
                std::string::npos)
          << door.Errors();
    }
  }
  // A run-time error's report.
  fs::remove(board.PathOf("MIRABEX.LOG"));
  fs::remove(board.PathOf("PROG_ERR.LOG"));
  board.WriteConfig({".", ".", "NOWHERE", "1"});
  ASSERT_EQ(symlink(target.c_str(), board.PathOf("PROG_ERR.LOG").c_str()), 0);
  DoorProcess door({.directory = board.Dir()});
  EXPECT_EQ(door.WaitForEnd(), 3) << door.Transcript();
  EXPECT_EQ(board.Read("victim.txt"), victim);
  EXPECT_TRUE(LogNames(board, "File PROG_ERR.LOG: a symbolic link; the door does not write through it"))
      << board.Read("MIRABEX.LOG");
}

// A drop file the board names by a long path (QU_DROPFILE) is read by its
// whole path, however long; a drop directory longer than the directory
// names the door keeps (254 characters) is named in the door log with that
// limit. (Such a path used to be cut, at 79 characters in the search for
// the file and at 255 in the name, and the door said "not found" or nothing.)
TEST_F(HostileInputTest, LongPathsFromTheSettingsAreNeverCut) {
  const std::string drop = board.Read("DORINFO1.DEF");
  for (const std::size_t length : {88u, 291u}) {
    SCOPED_TRACE(length);
    // Directories of 40 characters each, then the rest in the last one.
    std::string dir = "node";
    while (dir.size() + 1 + 40 + 1 + 12 <= length) dir += "/" + std::string(40, 'd');
    dir += "/" + std::string(length - dir.size() - 1 - 12 - 1, 'e');
    const std::string path = dir + "/DORINFO1.DEF";
    ASSERT_EQ(path.size(), length);
    fs::create_directories(board.PathOf(dir));
    board.Write(path, drop);
    DoorProcess door({.directory = board.Dir(), .environment = {"QU_DROPFILE=" + path}});
    EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
    fs::remove_all(board.PathOf("node"));
  }
  std::string dir = "node";
  while (dir.size() < 300) dir += "/" + std::string(40, 'd');
  fs::create_directories(board.PathOf(dir));
  board.Write(dir + "/DORINFO1.DEF", drop);
  DoorProcess door({.directory = board.Dir(), .environment = {"QU_DROPDIR=" + dir}});
  EXPECT_EQ(door.WaitForEnd(), 6) << door.Transcript();
  EXPECT_TRUE(LogNames(board, "Setting QU_DROPDIR=" + dir + ": " + std::to_string(dir.size()) +
                                  " characters long, and a drop directory may have at most 254; the door ends with "
                                  "exit code 6"))
      << board.Read("MIRABEX.LOG");
}

// Another process keeps a lock on the message file for ever, so the door's
// write waits for it: SIGTERM still ends the door, through its exit report,
// and the door is free again. (The wait for the lock used to be taken up
// again after every signal, so only SIGKILL ended the door.)
TEST_F(HostileInputTest, ASignalEndsTheWaitForALockNeverGiven) {
  board.Write(Board::MessageFile, "earlier line\r\n");
  const LiveHolder holder(board.PathOf(Board::MessageFile));
  ASSERT_TRUE(holder.Holds());
  DoorProcess door({.directory = board.Dir()});
  ASSERT_TRUE(door.CallerWaitsFor("Checking for duplicate information")) << door.Transcript();
  door.Signal(SIGTERM);
  const DoorEnd end = door.WaitForEnd();
  EXPECT_EQ(end, 255) << Describe(end) << door.Transcript();
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
  EXPECT_NE(board.Read("MIRABEX.LOG").find("  exit 255"), std::string::npos) << board.Read("MIRABEX.LOG");
}

// Another process keeps a lock on the message file for ever, and no signal
// comes: the door waits for it a bounded time, once, writes the run's lines
// without it, names the file in the door log and counts the findings. (The
// caller used to wait at "please wait" for as long as the lock was kept.)
TEST_F(HostileInputTest, AMessageFileKeptLockedHoldsTheDoorOnlyOnce) {
  board.Write(Board::MessageFile, "earlier line\r\n");
  const LiveHolder holder(board.PathOf(Board::MessageFile));
  ASSERT_TRUE(holder.Holds());
  DoorProcess door({.directory = board.Dir()});
  EXPECT_EQ(RunToTheEnd(door), 0) << door.Transcript();
  EXPECT_NE(board.Read(Board::MessageFile).find("Duplicate Phone Number"), std::string::npos)
      << Printable(board.Read(Board::MessageFile));
  const std::string log = board.Read("MIRABEX.LOG");
  EXPECT_NE(log.find("locked by another process for 2 s; written without its lock"), std::string::npos) << log;
  EXPECT_EQ(log.find("findings 0"), std::string::npos) << log;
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
