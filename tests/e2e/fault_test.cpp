// Faults on the real door: signals at any moment, a hang-up and SIGTERM at
// once, a full disk under the message file, an error log that cannot be
// written, a lost local console, a door killed outright. After each the door
// has ended by itself with its exit code, left no semaphore behind, and the
// message file ends in CR LF with every line whole.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/board.h"
#include "tests/e2e/caller_texts.h"
#include "tests/e2e/door_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every line of a message file is one the door writes, whole, and the file
// ends with a line end.
void ExpectWholeLines(const std::string& text) {
  if (text.empty()) return;
  EXPECT_TRUE(text.ends_with("\r\n")) << Printable(text);
  for (const std::string& line : Lines(text)) {
    const bool known = line.empty() || line.starts_with("Checked New User John Smith at ") ||
                       line.starts_with("No matches for new user John Smith at ") ||
                       line == "John Smith - Duplicate Phone Number New User#2 & User#5" ||
                       line.starts_with("Removed stale MIRABEX.ON ") || line == "earlier line";
    EXPECT_TRUE(known) << Printable(line) << " in " << Printable(text);
    EXPECT_EQ(line.find_first_of("\r\n\x1A"), std::string::npos) << Printable(line);
  }
}

// The door log's lines; the last one is this end's.
std::vector<std::string> DoorLog(const Board& board) { return Lines(board.Read("MIRABEX.LOG")); }

void ExpectEndedCleanly(const Board& board, const DoorEnd& end, const DoorProcess& door) {
  EXPECT_TRUE(end.exited) << door.Transcript();
  EXPECT_FALSE(board.Exists("MIRABEX.ON")) << door.Transcript();
  ExpectWholeLines(board.Exists(Board::MessageFile) ? board.Read(Board::MessageFile) : "");
  // The exit report ran: the door log has its end line with the exit code.
  const std::vector<std::string> log = DoorLog(board);
  ASSERT_FALSE(log.empty()) << door.Transcript();
  EXPECT_NE(log.back().find("  exit " + std::to_string(end.code)), std::string::npos) << log.back();
}

// The caller hangs up at the prompt and the board sends SIGHUP and SIGTERM
// at once. The break does not cut the exit procedure short (which would
// give exit 255, no exit report and MIRABEX.ON left for ever): the end in
// progress runs its report to the end.
TEST(FaultTest, AHangUpAndSigtermAtOnceStillRunTheExitReport) {
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    Board board;
    DoorProcess door({.directory = board.Dir()});
    ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
    // At the prompt, or just after the key, while the prompt is rubbed out.
    if (round % 2 == 1) door.CallerSends(" ");
    door.HangUp();
    door.Signal(SIGHUP);
    door.Signal(SIGTERM);
    const DoorEnd end = door.WaitForEnd();
    EXPECT_TRUE(end == 1 || end == 255) << door.Transcript();
    ExpectEndedCleanly(board, end, door);
    if (end == 1) {
      EXPECT_TRUE(door.Local().ends_with(ExitReason("\xFE Carrier Lost!"))) << door.Transcript();
    }
  }
}

// A signal already there at the door's first moment is a break like any
// other: the signal does not kill the door in its first milliseconds.
TEST(FaultTest, ASignalAtTheFirstMomentIsABreakOrAHangUp) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal_number);
    Board board;
    DoorProcess door({.directory = board.Dir(), .pending_signal = signal_number});
    const DoorEnd end = door.WaitForEnd();
    EXPECT_TRUE(end.exited) << door.Transcript();
    EXPECT_EQ(end.code, signal_number == SIGHUP ? 1 : 255) << door.Transcript();
    EXPECT_FALSE(board.Exists("MIRABEX.ON"));
    ExpectWholeLines(board.Exists(Board::MessageFile) ? board.Read(Board::MessageFile) : "");
  }
}

// SIGTERM, SIGHUP or both at random moments of the run (after a random
// number of bytes the caller has received), many rounds, eight doors at a
// time, each on a board of its own. The seed is fixed, and printed, so a
// failing round can be run again.
TEST(FaultTest, SignalsAtRandomMomentsNeverLeaveASemaphoreOrATornLine) {
  const unsigned seed = 20261222;
  std::mt19937 random(seed);
  constexpr int Batches = 12;
  constexpr int Doors = 8;
  // What the caller receives up to the prompt, from a run left alone.
  std::size_t whole_run = 0;
  {
    Board board;
    DoorProcess door({.directory = board.Dir()});
    ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
    whole_run = door.Caller().size();
    door.CallerSends(" ");
    ASSERT_EQ(door.WaitForEnd(), 0);
  }
  for (int batch = 0; batch < Batches; ++batch) {
    std::vector<std::unique_ptr<Board>> boards;
    std::vector<std::unique_ptr<DoorProcess>> doors;
    std::vector<int> signals;
    for (int d = 0; d < Doors; ++d) {
      boards.push_back(std::make_unique<Board>());
      const int choice = static_cast<int>(random() % 3);
      signals.push_back(choice);
      doors.push_back(std::make_unique<DoorProcess>(DoorOptions{.directory = boards.back()->Dir()}));
    }
    for (int d = 0; d < Doors; ++d) {
      DoorProcess& door = *doors[static_cast<std::size_t>(d)];
      // At least the first byte: before that the door may not have been
      // loaded yet, and no program handles a signal before its own code runs
      // (a signal already pending at the start is the test above).
      door.CallerReceives(1 + random() % whole_run);
      if (signals[static_cast<std::size_t>(d)] != 1) door.Signal(SIGTERM);
      if (signals[static_cast<std::size_t>(d)] != 0) door.Signal(SIGHUP);
      door.CallerSends(" ");
    }
    for (int d = 0; d < Doors; ++d) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " batch " + std::to_string(batch) + " door " + std::to_string(d));
      DoorProcess& door = *doors[static_cast<std::size_t>(d)];
      const DoorEnd end = door.WaitForEnd();
      EXPECT_TRUE(end == 0 || end == 1 || end == 255) << door.Transcript();
      ExpectEndedCleanly(*boards[static_cast<std::size_t>(d)], end, door);
    }
  }
}

// A door killed outright leaves MIRABEX.ON; the next run on another node
// finds nobody holding it, removes it, notes that in the message file and
// the door log, and takes the door.
TEST(FaultTest, AfterSigkillTheNextNodeRecoversTheStaleSemaphore) {
  Board board;
  {
    DoorProcess first({.directory = board.Dir()});
    ASSERT_TRUE(first.CallerWaitsFor(PromptText)) << first.Transcript();
    first.Signal(SIGKILL);
    EXPECT_EQ(first.WaitForEnd().signal, SIGKILL);
  }
  ASSERT_TRUE(board.Exists("MIRABEX.ON"));
  DoorProcess second({.directory = board.Dir(), .arguments = {"2"}});
  ASSERT_TRUE(second.CallerWaitsFor(PromptText)) << second.Transcript();
  second.CallerSends(" ");
  const DoorEnd end = second.WaitForEnd();
  EXPECT_EQ(end, 0) << second.Transcript();
  ExpectEndedCleanly(board, end, second);
  const std::vector<std::string> lines = Lines(MaskStamps(board.Read(Board::MessageFile)));
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Removed stale MIRABEX.ON left by a run that had ended at HH:MM:SS on MM-DD-YY"),
            lines.end())
      << Printable(board.Read(Board::MessageFile));
  EXPECT_NE(DoorLog(board).back().find("stale MIRABEX.ON removed"), std::string::npos) << DoorLog(board).back();
}

// A sysop's own notice in the semaphore's place is never taken for stale.
TEST(FaultTest, ASysopsOwnNoticeIsShownAndKept) {
  Board board;
  const std::string notice = "The door is closed for maintenance.\r\n";
  board.Write("MIRABEX.ON", notice);
  DoorProcess door({.directory = board.Dir()});
  ASSERT_TRUE(door.CallerWaitsFor("closed for maintenance")) << door.Transcript();
  door.CallerSends("\r");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(board.Read("MIRABEX.ON"), notice);
  EXPECT_EQ(Printable(MaskStamps(board.Read(Board::MessageFile))),
            Printable("\r\nJohn Smith - Not checked: the door was in use (MIRABEX.ON in place) at HH:MM:SS on "
                      "MM-DD-YY\r\n"));
}

// The sysop's standard output lost (a closed pipe, a full device): the door
// goes on for its caller, the loss is in the door log, and the end still
// gives the door free, rather than stopping in the shutdown with 5 or 101
// and leaving MIRABEX.ON.
TEST(FaultTest, ALostConsoleNeverStopsTheRun) {
  for (bool closed_pipe : {true, false}) {
    SCOPED_TRACE(closed_pipe ? "closed pipe" : "/dev/full");
    if (!closed_pipe && !fs::exists("/dev/full")) continue;
    Board board;
    DoorOptions options{.directory = board.Dir()};
    if (closed_pipe) {
      options.local_closed = true;
    } else {
      options.local_file = "/dev/full";
    }
    DoorProcess door(options);
    ASSERT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
    door.CallerSends(" ");
    const DoorEnd end = door.WaitForEnd();
    EXPECT_EQ(end, 0) << door.Transcript();
    EXPECT_NE(door.Caller().find("Now back to "), std::string::npos) << door.Transcript();
    ExpectEndedCleanly(board, end, door);
    EXPECT_NE(DoorLog(board).back().find("local console lost ("), std::string::npos) << DoorLog(board).back();
    EXPECT_FALSE(board.Exists("PROG_ERR.LOG"));
  }
}

// A run-time error whose PROG_ERR.LOG is read-only: the door ends with the
// error's own code and gives the door free (not 5 with MIRABEX.ON kept).
TEST(FaultTest, AReadOnlyErrorLogStillGivesTheDoorFree) {
  Board board;
  board.WriteConfig({".", ".", "NOWHERE", "1"});
  board.Write("PROG_ERR.LOG", "old report\r\n");
  chmod(board.PathOf("PROG_ERR.LOG").c_str(), 0444);
  DoorProcess door({.directory = board.Dir()});
  const DoorEnd end = door.WaitForEnd();
  EXPECT_EQ(end, 3) << door.Transcript();
  ExpectEndedCleanly(board, end, door);
  EXPECT_EQ(board.Read("PROG_ERR.LOG"), "old report\r\n");
  EXPECT_EQ(door.Local().find("Runtime error"), std::string::npos) << door.Transcript();
  EXPECT_NE(DoorLog(board).back().find("PROG_ERR.LOG not written (file access denied)"), std::string::npos)
      << DoorLog(board).back();
}

// A file-size limit under the message file (a shell's `ulimit -f`, with
// SIGXFSZ at its default): the write that would pass it fails like one on a
// full disk and is cut back whole; the door ends by itself, with the error,
// and gives the door free.
TEST(FaultTest, AFileSizeLimitUnderTheMessageFileLeavesNoTornLine) {
  Board board;
  constexpr std::uint64_t Limit = 8192;
  const std::string message = "earlier line\r\n" + std::string(Limit - 40 - 16, 'y') + "\r\n";
  board.Write(Board::MessageFile, message);
  DoorProcess door({.directory = board.Dir(), .file_size_limit = Limit});
  const DoorEnd end = door.WaitForEnd();
  EXPECT_TRUE(end.exited) << Describe(end) << door.Transcript();
  EXPECT_NE(end.code, 0) << door.Transcript();
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
  EXPECT_EQ(board.Read(Board::MessageFile), message);
  ASSERT_FALSE(DoorLog(board).empty());
  EXPECT_NE(DoorLog(board).back().find("Run-time error occurred"), std::string::npos) << DoorLog(board).back();
}

// A small file system of its own (tmpfs), mounted for the test: needs root.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& dir, std::size_t bytes) : dir_(dir) {
    fs::create_directories(dir_);
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  std::string dir_;
  bool mounted_ = false;
};

// The message file on a full disk with room for 40 bytes: the group of
// lines that does not fit is cut back whole (no torn
// "\r\nChecked New User John Smith at 05:45:4" is left), the run ends with the
// disk's error, and the door is free again.
TEST(FaultTest, AFullDiskUnderTheMessageFileLeavesNoTornLine) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs for the full disk";
  Board board;
  SmallDisk disk(board.PathOf("MSG"), 64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "could not mount a tmpfs here: " << std::strerror(errno);
  // Fill the disk, then leave the message file 40 bytes short of its page.
  const std::string earlier = "earlier line\r\n";
  std::string message = earlier;
  {
    std::ofstream filler(board.PathOf("MSG/filler"), std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) filler.flush();
  }
  fs::resize_file(board.PathOf("MSG/filler"), fs::file_size(board.PathOf("MSG/filler")) - 4096);
  message += std::string(4096 - 40 - earlier.size() - 2, 'y') + "\r\n";
  board.Write(Board::MessageFile, message);
  ASSERT_EQ(board.Read(Board::MessageFile), message);

  DoorProcess door({.directory = board.Dir()});
  const DoorEnd end = door.WaitForEnd();
  EXPECT_TRUE(end.exited) << door.Transcript();
  EXPECT_NE(end.code, 0) << door.Transcript();
  EXPECT_FALSE(board.Exists("MIRABEX.ON"));
  EXPECT_EQ(board.Read(Board::MessageFile), message);
  EXPECT_TRUE(board.Exists("PROG_ERR.LOG"));
  ASSERT_FALSE(DoorLog(board).empty());
  EXPECT_NE(DoorLog(board).back().find("Run-time error occurred"), std::string::npos) << DoorLog(board).back();
}

}  // namespace
