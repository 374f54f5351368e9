// Appends to a file that doors on many nodes share (the message file, the
// door log): the cut at 1Ah and the append are one step under the file's
// lock, and a write the disk cannot take whole leaves no torn line.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/dos/line_append.h"
#include "tests/platform/dos/drive_env.h"
#include "tests/support/temp_dir.h"

namespace {

class SharedAppendTest : public ::testing::Test {
 protected:
  TempDir dir_;
  DriveEnv env_;
};

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The disk takes only `room` more bytes of the file: the file size limit of
// the process, with SIGXFSZ passed over so the write fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t size) {
    getrlimit(RLIMIT_FSIZE, &old_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = size;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit old_{};
  void (*previous_)(int) = nullptr;
};

// With room for 40 bytes the group of lines is cut back to where it began
// (no torn "\r\nChecked New User John Smith at 05:45:4" is left), the
// failure is reported, and the next append follows whole lines.
TEST_F(SharedAppendTest, AWriteTheDiskCannotTakeWholeIsCutBack) {
  const std::string earlier = "\r\nChecked New User Jane Doe at 05:40:00 on 12-22-26\r\n";
  TempDir::Write("user1.msg", earlier);
  {
    FileSizeLimit limit(earlier.size() + 40);
    dos::TextFile file("USER1.MSG");
    ASSERT_EQ(file.TryAppend(), 0);
    ASSERT_EQ(file.TryWriteLine(""), 0);
    ASSERT_EQ(file.TryWriteLine("Checked New User John Smith at 05:45:41 on 12-22-26"), 0);
    EXPECT_NE(file.TryClose(), 0);
  }
  EXPECT_EQ(TempDir::Read("user1.msg"), earlier);

  dos::TextFile next("USER1.MSG");
  ASSERT_EQ(next.TryAppend(), 0);
  ASSERT_EQ(next.TryWriteLine("No matches for new user Jane Doe at 05:40:01 on 12-22-26"), 0);
  ASSERT_EQ(next.TryClose(), 0);
  EXPECT_EQ(TempDir::Read("user1.msg"), earlier + "No matches for new user Jane Doe at 05:40:01 on 12-22-26\r\n");
}

// A lone write that goes out early (past the gathering limit) is cut back
// the same way, to where that write began.
TEST_F(SharedAppendTest, AnEarlyWriteOfALongGroupIsCutBackToo) {
  TempDir::Write("big.txt", "first\r\n");
  FileSizeLimit limit(7 + 1000);
  dos::TextFile file("BIG.TXT");
  ASSERT_EQ(file.TryAppend(), 0);
  int error = 0;
  for (int i = 0; i < 2000 && error == 0; ++i) error = file.TryWriteLine(std::string(60, 'x'));
  EXPECT_NE(error, 0);
  file.TryClose();
  EXPECT_EQ(TempDir::Read("big.txt"), "first\r\n");
}

// A node that creates the file and another that finds it and appends to it
// before the first one writes: both groups are kept (the creator writes at
// the end of the file, not from its start over the other's lines).
TEST_F(SharedAppendTest, AFileJustCreatedIsWrittenAtItsEnd) {
  dos::TextFile creator("NEW.LOG");
  ASSERT_EQ(creator.TryCreateNew(), 0);
  dos::TextFile other("NEW.LOG");
  ASSERT_EQ(other.TryAppend(), 0);
  ASSERT_EQ(other.TryWriteLine("from the other node"), 0);
  ASSERT_EQ(other.TryClose(), 0);
  ASSERT_EQ(creator.TryWriteLine("from the creator"), 0);
  ASSERT_EQ(creator.TryClose(), 0);
  EXPECT_EQ(TempDir::Read("NEW.LOG"), "from the other node\r\nfrom the creator\r\n");
}

// 16 processes append at once to a file ending in 1Ah, many rounds: every
// group of lines arrives whole, none is lost to another's cut. Without the
// lock from the cut to the end of the append, one process cut away what
// another had just appended.
TEST_F(SharedAppendTest, SixteenAppendsAtOnceToAFileEndingInAnEndMarkLoseNoLine) {
  constexpr int Processes = 16;
  constexpr int Rounds = 100;
  for (int round = 0; round < Rounds; ++round) {
    TempDir::Write("user1.msg", "earlier line\r\n\x1A");
    std::vector<pid_t> children;
    for (int p = 0; p < Processes; ++p) {
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        dos::TextFile file("USER1.MSG");
        int error = file.TryAppend();
        if (error == 0) error = file.TryWriteLine("");
        if (error == 0) error = file.TryWriteLine("Checked New User " + std::to_string(p));
        if (error == 0) error = file.TryClose();
        _exit(error == 0 ? 0 : 1);
      }
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string text = TempDir::Read("user1.msg");
    ASSERT_EQ(text.find('\x1A'), std::string::npos) << "round " << round;
    const std::vector<std::string> lines = CrLfLines(text);
    ASSERT_EQ(lines.size(), 1u + 2 * Processes) << "round " << round;
    ASSERT_TRUE(text.ends_with("\r\n"));
    std::vector<bool> seen(Processes, false);
    for (std::size_t i = 1; i < lines.size(); i += 2) {
      ASSERT_EQ(lines[i], "") << "round " << round;
      ASSERT_TRUE(lines[i + 1].starts_with("Checked New User ")) << lines[i + 1];
      seen[static_cast<std::size_t>(std::stoi(lines[i + 1].substr(17)))] = true;
    }
    for (int p = 0; p < Processes; ++p) ASSERT_TRUE(seen[static_cast<std::size_t>(p)]) << p;
  }
}

// Lines appended by a Linux path: what goes before them is decided from the
// file's last bytes; a file the process may only write is appended to
// blind only when asked; a write the disk takes in part is cut back.
TEST_F(SharedAppendTest, WholeLinesSeeTheFilesTailAndAPartWrittenIsCutBack) {
  std::vector<std::string> seen;
  const dos::LeadFor lead = [&seen](const dos::FileTail& tail) {
    seen.push_back(std::string(tail.Known ? "known " : "unknown ") + (tail.WholeFile ? "whole " : "part ") +
                   std::string(tail.Bytes));
    return std::string("[");
  };
  EXPECT_EQ(dos::AppendWholeLines("log.txt", "one\r\n", 4, lead), "");
  EXPECT_EQ(dos::AppendWholeLines("log.txt", "two\r\n", 4, lead), "");
  EXPECT_EQ(TempDir::Read("log.txt"), "[one\r\n[two\r\n");
  EXPECT_EQ(seen, (std::vector<std::string>{"known whole ", "known part ne\r\n"}));
  ASSERT_EQ(::chmod("log.txt", 0200), 0);
  if (::access("log.txt", R_OK) != 0) {  // not as root
    EXPECT_EQ(dos::AppendWholeLines("log.txt", "x\r\n", 4, lead), "log.txt: Permission denied");
    EXPECT_EQ(dos::AppendWholeLines("log.txt", "three\r\n", 4, lead, true), "");
    ASSERT_EQ(::chmod("log.txt", 0600), 0);
    EXPECT_EQ(TempDir::Read("log.txt"), "[one\r\n[two\r\n[three\r\n");
    EXPECT_EQ(seen.back(), "unknown part ");
  }
  ASSERT_EQ(::chmod("log.txt", 0600), 0);
  TempDir::Write("log.txt", "0123456789");
  {
    const FileSizeLimit limit(13);
    EXPECT_EQ(dos::AppendWholeLines("log.txt", "abcdef\r\n", 4, lead), "log.txt: the disk took 3 of 9 bytes");
  }
  EXPECT_EQ(TempDir::Read("log.txt"), "0123456789");
}

}  // namespace
