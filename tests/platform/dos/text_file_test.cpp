#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/dos/open_retrying.h"
#include "platform/dos/settings.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/platform/dos/drive_env.h"
#include "tests/support/fake_clock.h"
#include "tests/support/process_end.h"
#include "tests/support/temp_dir.h"

namespace {

class TextFileTest : public ::testing::Test {
 protected:
  // Reads every line of a file with the given capacity, as ReadLn does
  // until Eof.
  static std::vector<std::string> ReadAll(const std::string& bytes, std::size_t capacity = 255) {
    TempDir::Write("in.txt", bytes);
    dos::TextFile file("IN.TXT");
    EXPECT_EQ(file.TryReset(), 0);
    std::vector<std::string> lines;
    // The limit of 100 lines stops the loop if a fault keeps Eof from ever becoming true.
    while (!file.Eof() && lines.size() < 100) {
      std::string line;
      EXPECT_EQ(file.TryReadLine(line, capacity), 0);
      lines.push_back(line);
    }
    EXPECT_EQ(file.TryClose(), 0);
    return lines;
  }

  TempDir dir_;
  DriveEnv env_;
};

using Lines = std::vector<std::string>;

struct ReadCase {
  const char* what;
  std::string bytes;
  Lines lines;
};

TEST_F(TextFileTest, LineEnds) {
  // The literals with 1Ah are split because a hex escape takes in each hex digit that follows: in
  // one piece, the "a" and "f" of "after" would become part of the escape. A line end closes a
  // line and does not open another, so "one\r\ntwo\r\n" gives two lines, not three.
  const ReadCase cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"lone CR", "one\rtwo\r", {"one", "two"}},
      {"lone LF", "one\ntwo\n", {"one", "two"}},
      {"CR then LF LF", "one\r\n\ntwo", {"one", "", "two"}},
      {"missing last line end", "one\r\ntwo", {"one", "two"}},
      {"1Ah ends the file",
       std::string("one\r\ntw\x1A"
                   "after\r\n"),
       {"one", "tw"}},
      {"1Ah at a line start",
       std::string("one\r\n\x1A"
                   "after\r\n"),
       {"one"}},
      {"empty file", "", {}},
      {"blank lines", "\r\n\r\n", {"", ""}},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.what;
}

// The part beyond the capacity is dropped up to the line end, not handed out as the next line:
// with capacity 4, "abcdefgh" gives "abcd" and the next read gives "ij".
TEST_F(TextFileTest, LongLineIsCutAndTheRestSkipped) {
  EXPECT_EQ(ReadAll(std::string(300, 'a') + "\r\nnext\r\n"), (Lines{std::string(255, 'a'), "next"}));
  EXPECT_EQ(ReadAll("abcdefgh\r\nij\r\n", 4), (Lines{"abcd", "ij"}));
  // A line longer than the whole read buffer.
  EXPECT_EQ(ReadAll(std::string(10000, 'b') + "\nend"), (Lines{std::string(255, 'b'), "end"}));
}

// A line that goes on for more than a mebibyte is no text line: it is cut,
// and the file is read no further (a 20 GB line with no end used to be read
// to its end, minutes after SIGTERM).
TEST_F(TextFileTest, ALineWithoutEndIsReadNoFurtherThanAMebibyte) {
  EXPECT_EQ(ReadAll(std::string(2 << 20, 'c') + "\r\nafter\r\n"), (Lines{std::string(255, 'c')}));
  EXPECT_EQ(ReadAll(std::string(1 << 19, 'd') + "\r\nafter\r\n"), (Lines{std::string(255, 'd'), "after"}));
}

// A signal that asks the process to end ends it while the rest of a long
// line is skipped: SIGTERM and SIGINT as a break, SIGHUP as a hang-up.
TEST_F(TextFileTest, ASignalEndsTheProcessWhileALongLineIsSkipped) {
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    proc::ResetForTest();
    TempDir::Write("in.txt", std::string(100000, 'e') + "\r\nnext\r\n");
    dos::TextFile file("IN.TXT");
    ASSERT_EQ(file.TryReset(), 0);
    std::raise(signal_number);
    std::string line;
    EXPECT_EQ(EndOf([&] { file.TryReadLine(line); }), signal_number == SIGHUP ? 1 : 255) << signal_number;
  }
  proc::ResetForTest();
}

// A line gathered for a shared file is written out when the process ends
// while it is open, and a signal that asks the process to end meanwhile
// never ends it a second time: the end on its way keeps its code and the
// line is whole in the file (a second end thrown through the file's
// closing used to abort the process).
TEST_F(TextFileTest, ALineOnItsWayIsWrittenWhenTheProcessEndsAtASignal) {
  proc::ResetForTest();
  TempDir::Write("shared.msg", "before\r\n\x1A");
  const std::optional<int> end = EndOf([] {
    dos::TextFile file("SHARED.MSG");
    ASSERT_EQ(file.TryAppend(), 0);
    ASSERT_EQ(file.TryWriteLine("the finding"), 0);
    std::raise(SIGHUP);
    proc::EndProcess(7);
  });
  EXPECT_EQ(end, 7);
  EXPECT_EQ(TempDir::Read("shared.msg"), "before\r\nthe finding\r\n");
  // Closed at the end of a scope, with a signal come meanwhile: the line is
  // written, and the next read ends the process.
  proc::ResetForTest();
  TempDir::Write("shared.msg", "before\r\n\x1A");
  const std::optional<int> later = EndOf([] {
    {
      dos::TextFile file("SHARED.MSG");
      ASSERT_EQ(file.TryAppend(), 0);
      ASSERT_EQ(file.TryWriteLine("the finding"), 0);
      std::raise(SIGTERM);
    }
    dos::TextFile again("SHARED.MSG");
    ASSERT_EQ(again.TryReset(), 0);
    std::string line;
    again.TryReadLine(line);
  });
  EXPECT_EQ(later, 255);
  EXPECT_EQ(TempDir::Read("shared.msg"), "before\r\nthe finding\r\n");
  proc::ResetForTest();
}

// A read the system holds up (as /proc/kmsg's, a regular file) is given up
// at a signal that asks the process to end, never read again for ever. A
// pipe stands in for the file; a timer sends SIGTERM, and a byte comes
// later, so that a read taken up again would end only with that byte.
TEST_F(TextFileTest, AReadHeldUpEndsAtTheEndSignal) {
  proc::ResetForTest();
  int fds[2], done[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::pipe(done), 0);
  std::thread late([&] {
    struct pollfd ended {
      done[0], POLLIN, 0
    };
    if (::poll(&ended, 1, 500) == 0) {
      [[maybe_unused]] const ssize_t n = ::write(fds[1], "x", 1);
    }
  });
  timer_t timer{};
  struct sigevent event {};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = SIGTERM;
  event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
  ASSERT_EQ(timer_create(CLOCK_MONOTONIC, &event, &timer), 0);
  struct itimerspec when {};
  when.it_value.tv_nsec = 20 * 1000 * 1000;
  ASSERT_EQ(timer_settime(timer, 0, &when, nullptr), 0);
  char byte = 0;
  EXPECT_EQ(EndOf([&] { dos::ReadRetrying(fds[0], &byte, 1); }), 255);
  timer_delete(timer);
  ::close(done[1]);
  late.join();
  for (const int fd : {fds[0], fds[1], done[0]}) ::close(fd);
  proc::ResetForTest();
}

// A file the door appends to or rewrites that has another name as well (a
// hard link) is refused with error 5, and the file it shares is neither cut
// nor written. (The message file used to be written through a hard link.)
TEST_F(TextFileTest, AHardLinkIsNeverWritten) {
  TempDir::Write("victim.txt", "precious\r\n\x1A");
  ASSERT_EQ(::link("victim.txt", "shared.txt"), 0);
  dos::TextFile file("SHARED.TXT");
  EXPECT_EQ(file.TryAppend(), 5);
  EXPECT_EQ(file.TryRewrite(), 5);
  EXPECT_EQ(TempDir::Read("victim.txt"), "precious\r\n\x1A");
}

// The opens of a file the door writes: a link, a FIFO (with no reader: no
// wait) and a hard link are refused, each with its own reason; under a
// given directory, a linked directory the door adds is refused too, while
// the given one is followed.
TEST_F(TextFileTest, TheOpensOfAFileTheDoorWrites) {
  TempDir::Write("victim", "precious");
  ASSERT_EQ(::symlink("victim", "soft"), 0);
  ASSERT_EQ(::link("victim", "hard"), 0);
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  const struct {
    const char* name;
    int err;
  } refused[] = {{"soft", ELOOP}, {"hard", EMLINK}, {"fifo", EACCES}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    errno = 0;
    EXPECT_EQ(dos::OpenForWriting(r.name, O_WRONLY | O_TRUNC), -1);
    EXPECT_EQ(errno, r.err);
  }
  EXPECT_EQ(TempDir::Read("victim"), "precious");
  EXPECT_EQ(dos::WriteFailureWords("fifo", EACCES), "not a regular file");
  ASSERT_EQ(::mkdir("real", 0700), 0);
  ASSERT_EQ(::symlink("real", "linked"), 0);
  ASSERT_EQ(::mkdir("real/sub", 0700), 0);
  errno = 0;
  EXPECT_EQ(dos::OpenForWritingBelow("linked/f", 2, O_WRONLY | O_CREAT), -1);
  EXPECT_EQ(errno, ELOOP);
  const int fd = dos::OpenForWritingBelow("linked/sub/f", 2, O_WRONLY | O_CREAT);
  EXPECT_GE(fd, 0);
  ::close(fd);
  EXPECT_TRUE(std::filesystem::exists("real/sub/f"));
}

// Another process keeps the file locked: the write waits for the lock a
// bounded time on the door's clock, then goes out without it, and the door
// log is told. (The caller used to wait for as long as the lock was kept.)
// The holder gives the lock up after a second of real time at the latest,
// so that a wait without bound ends too, and fails.
TEST_F(TextFileTest, TheWaitForALockAnotherProcessKeepsIsBounded) {
  FakeClock clock(2026, 1, 2, 3, 4, 5);
  clock.Install();
  TempDir::Write("shared.txt", "earlier\r\n");
  int done[2];
  ASSERT_EQ(::pipe(done), 0);
  const int holder = ::open("shared.txt", O_RDWR);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  std::thread release([&] {
    struct pollfd ended {
      done[0], POLLIN, 0
    };
    ::poll(&ended, 1, 1000);
    ::close(holder);
  });
  dos::TakeSettingProblems();
  dos::TextFile file("SHARED.TXT");
  ASSERT_EQ(file.TryAppend(), 0);
  ASSERT_EQ(file.TryWriteLine("line"), 0);
  EXPECT_EQ(file.TryClose(), 0);
  ::close(done[1]);
  release.join();
  ::close(done[0]);
  EXPECT_EQ(TempDir::Read("shared.txt"), "earlier\r\nline\r\n");
  EXPECT_GE(clock.SteadyMs(), 2000);
  const std::vector<dos::SettingProblem> problems = dos::TakeSettingProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(dos::ProblemLine(problems[0]),
            "File SHARED.TXT: locked by another process for 2 s; written without its lock");
}

// Once a file's lock was not had, the run's further writes to it wait no
// more.
TEST_F(TextFileTest, AFileKeptLockedIsWaitedForOnce) {
  FakeClock clock(2026, 1, 2, 3, 4, 5);
  clock.Install();
  TempDir::Write("kept.txt", "");
  const int holder = ::open("kept.txt", O_RDWR);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  for (const char* line : {"one", "two", "three"}) {
    dos::TextFile file("KEPT.TXT");
    ASSERT_EQ(file.TryAppend(), 0);
    ASSERT_EQ(file.TryWriteLine(line), 0);
    EXPECT_EQ(file.TryClose(), 0);
  }
  ::close(holder);
  EXPECT_EQ(TempDir::Read("kept.txt"), "one\r\ntwo\r\nthree\r\n");
  EXPECT_GE(clock.SteadyMs(), 2000);
  EXPECT_LT(clock.SteadyMs(), 2100);
}

// On a thread beside the program's (a delivery of the report), a read after
// such a signal reads, and ends nothing: only the program's thread ends the
// process.
TEST_F(TextFileTest, AReadOnAnotherThreadNeverEndsTheProcess) {
  proc::ResetForTest();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  std::raise(SIGTERM);
  ssize_t got = -1;
  std::thread beside([&] {
    char byte = 0;
    got = dos::ReadRetrying(fds[0], &byte, 1);
  });
  beside.join();
  EXPECT_EQ(got, 1);
  ::close(fds[0]);
  ::close(fds[1]);
  proc::ResetForTest();
}

TEST_F(TextFileTest, LineFeedAcrossTheBufferBoundary) {
  // The CR is the buffer's last byte, its LF the next buffer's first.
  std::string first(4095, 'x');
  // 4095 letters and the CR fill 4096 bytes, so the LF is met only after a refill and must still
  // count as part of the same line end. The capacity of 5000 keeps the line from being cut.
  EXPECT_EQ(ReadAll(first + "\r\nsecond\r\n", 5000), (Lines{first, "second"}));
  std::string shorter(4094, 'y');
  // Here 4094 letters and CR LF fill the buffer exactly. The next one starts with a CR LF of its
  // own, which is a real blank line and must not be swallowed.
  EXPECT_EQ(ReadAll(shorter + "\r\n\r\nthird", 5000), (Lines{shorter, "", "third"}));
}

TEST_F(TextFileTest, ReadingAtTheEndGivesEmptyLines) {
  TempDir::Write("in.txt", "only");
  dos::TextFile file("in.txt");
  file.Reset();
  EXPECT_EQ(file.ReadLine(), "only");
  EXPECT_TRUE(file.Eof());
  std::string line = "stale";
  // Reading at the end is no error, but it must clear the caller's string, or the old text would
  // pass for a line.
  EXPECT_EQ(file.TryReadLine(line), 0);
  EXPECT_EQ(line, "");
  EXPECT_TRUE(file.Eof());
  file.Close();
}

// The same object is used again after a close: Rewrite creates the file that Reset then opens for
// reading.
TEST_F(TextFileTest, WrongDirectionAndClosedFile) {
  dos::TextFile file("out.txt");
  std::string line;
  EXPECT_EQ(file.TryReadLine(line), dos::FileNotOpen);
  EXPECT_EQ(file.TryWriteLine("x"), dos::FileNotOpen);
  EXPECT_EQ(file.TryClose(), dos::FileNotOpen);
  file.Rewrite();
  EXPECT_EQ(file.TryReadLine(line), dos::NotOpenForInput);
  file.Close();
  file.Reset();
  EXPECT_EQ(file.TryWriteLine("x"), dos::NotOpenForOutput);
  file.Close();
}

TEST_F(TextFileTest, OpenErrors) {
  mkdir("folder", 0777);
  dos::TextFile missing("MISSING.TXT");
  EXPECT_EQ(missing.TryReset(), dos::FileNotFound);
  EXPECT_EQ(missing.TryAppend(), dos::FileNotFound) << "the caller creates a file to append to";
  dos::TextFile nopath("NODIR\\X.TXT");
  EXPECT_EQ(nopath.TryReset(), dos::PathNotFound);
  EXPECT_EQ(nopath.TryRewrite(), dos::PathNotFound);
  dos::TextFile folder("FOLDER");
  EXPECT_EQ(folder.TryReset(), dos::AccessDenied);
  EXPECT_EQ(folder.TryRewrite(), dos::AccessDenied);
  EXPECT_EQ(folder.TryAppend(), dos::AccessDenied);
}

// Reset fails by throwing proc::ProcessEnd, with the DOS error number as exit code: 2 for a file
// not found. The process state is shared, so it is reset before and after.
TEST_F(TextFileTest, CheckedFormEndsWithTheErrorNumber) {
  proc::ResetForTest();
  dos::TextFile missing("MISSING.TXT");
  EXPECT_THROW(missing.Reset(), proc::ProcessEnd);
  EXPECT_EQ(proc::ExitCode(), 2);
  EXPECT_TRUE(proc::ErrorAddr().has_value());
  proc::ResetForTest();
}

TEST_F(TextFileTest, LinesGoOutTogetherAtTheClose) {
  dos::TextFile file("Out.Txt");
  file.Rewrite();
  file.WriteLine("first");
  file.Write("sec");
  file.WriteLine("ond");
  EXPECT_EQ(TempDir::Read("Out.Txt"), "") << "nothing is written before the close";
  file.Close();
  EXPECT_EQ(TempDir::Read("Out.Txt"), "first\r\nsecond\r\n");
}

// A text written holds no control byte, whatever it came from: an error
// text with CR LF in it cannot forge a line of its own, a 1Ah cannot end the
// file, and an ESC cannot drive the terminal the file is shown on. The
// letters of code page 437 stay.
TEST_F(TextFileTest, ControlBytesAreWrittenAsQuestionMarks) {
  dos::TextFile file("Out.Txt");
  file.Rewrite();
  file.WriteLine("no such table\r\nJohn Smith - Duplicate Phone Number New User#2 & User#5");
  file.Write("\x1B]0;title\x07 ");
  // The length is given because the literal holds a NUL, at which a plain conversion would stop.
  // Its five bytes become the five question marks before the letters.
  file.Write(std::string("\x1A\t\x7F\0\x1F", 5));
  file.WriteLine("\x84\x94\xFE");
  file.Close();
  EXPECT_EQ(TempDir::Read("Out.Txt"),
            std::string("no such table??John Smith - Duplicate Phone Number New User#2 & User#5\r\n"
                        "?]0;title? ?????\x84\x94\xFE\r\n"));
}

TEST_F(TextFileTest, RewriteKeepsTheExistingEntry) {
  TempDir::Write("LOG.TXT", "old\r\n");
  dos::TextFile file("log.txt");
  file.Rewrite();
  file.WriteLine("new");
  file.Close();
  EXPECT_EQ(TempDir::Read("LOG.TXT"), "new\r\n");
  struct stat st {};
  // This stat uses the exact lower-case name, so it finds nothing as long as Rewrite has opened
  // the existing LOG.TXT.
  EXPECT_NE(stat("log.txt", &st), 0) << "no second file differing in case";
}

// An empty file counts as existing too, so the bare presence of a file can serve as a signal.
TEST_F(TextFileTest, CreateNewRefusesAnExistingFile) {
  TempDir::Write("SEM.ON", "");
  dos::TextFile file("sem.on");
  EXPECT_EQ(file.TryCreateNew(), dos::FileExistsError);
  dos::TextFile fresh("FRESH.ON");
  EXPECT_EQ(fresh.TryCreateNew(), 0);
  fresh.WriteLine("x");
  fresh.Close();
  EXPECT_EQ(TempDir::Read("FRESH.ON"), "x\r\n");
}

struct AppendCase {
  const char* what;
  std::string before;
  std::string after;
};

// The mark is looked for only in the last 128 bytes. "A\x1A" with 200 letters is 202 bytes, so the
// search starts at offset 74 and the mark at 1 stays as text. 200 letters, the mark and 127 more
// bytes make 328, so the search starts at 200, right on the mark.
TEST_F(TextFileTest, AppendCutsAtAnEndMarkNearTheEnd) {
  const std::string long_text(200, 'L');
  const AppendCase cases[] = {
      {"mark at the end", "old\r\n\x1A", "old\r\nnew\r\n"},
      {"first mark of several",
       "old\r\n\x1A"
       "junk\x1A",
       "old\r\nnew\r\n"},
      {"no mark", "old\r\n", "old\r\nnew\r\n"},
      {"mark before the last 128 bytes", "A\x1A" + long_text, "A\x1A" + long_text + "new\r\n"},
      {"mark just inside the last 128 bytes", long_text + "\x1A" + std::string(127, 'z'), long_text + "new\r\n"},
      {"empty file", "", "new\r\n"},
  };
  for (const AppendCase& c : cases) {
    TempDir::Write("msg.txt", c.before);
    dos::TextFile file("MSG.TXT");
    ASSERT_EQ(file.TryAppend(), 0) << c.what;
    file.WriteLine("new");
    file.Close();
    EXPECT_EQ(TempDir::Read("msg.txt"), c.after) << c.what;
  }
}

// Both files are open before either writes. Lines go to the end the file has when they are written
// out, so the order follows the closes, not the opens or the WriteLine calls.
TEST_F(TextFileTest, AppendsFromTwoWritersDoNotOverwriteEachOther) {
  TempDir::Write("shared.msg", "");
  dos::TextFile one("SHARED.MSG");
  dos::TextFile two("SHARED.MSG");
  one.Append();
  two.Append();
  one.WriteLine("from one");
  two.WriteLine("from two");
  two.Close();
  one.Close();
  EXPECT_EQ(TempDir::Read("shared.msg"), "from two\r\nfrom one\r\n");
}

TEST_F(TextFileTest, DestructorCompletesPendingLines) {
  TempDir::Write("log.txt", "start\r\n");
  try {
    // The file is declared inside the try block so that unwinding destroys it, and writes its
    // lines, before the content is read back.
    dos::TextFile file("LOG.TXT");
    file.Append();
    file.WriteLine("line one");
    file.WriteLine("line two");
    throw proc::ProcessEnd{1};
  } catch (const proc::ProcessEnd&) {
  }
  EXPECT_EQ(TempDir::Read("log.txt"), "start\r\nline one\r\nline two\r\n");
}

TEST_F(TextFileTest, LargeOutputFlushesWholeLinesEarly) {
  dos::TextFile file("BIG.TXT");
  file.Rewrite();
  const std::string line(99, 'q');
  // Each line takes 99 + 2 = 101 bytes, 70700 in all, which is more than is held back until the
  // close. The early size must be a multiple of 101.
  for (int i = 0; i < 700; ++i) file.WriteLine(line);  // 70 KiB
  const std::string early = TempDir::Read("BIG.TXT");
  EXPECT_FALSE(early.empty());
  EXPECT_EQ(early.size() % 101, 0u) << "only complete lines go out early";
  file.Close();
  EXPECT_EQ(TempDir::Read("BIG.TXT").size(), 700u * 101u);
}

// Root may write to a file of mode 0444, so the refusal has to come from the permission bits and
// not from a failed system call. The last check shows that the refused Rewrite did not empty the
// file.
TEST_F(TextFileTest, ReadOnlyFileRefusesWritingEvenForRoot) {
  TempDir::Write("ro.txt", "keep\r\n");
  chmod("ro.txt", 0444);
  dos::TextFile file("RO.TXT");
  EXPECT_EQ(file.TryRewrite(), dos::AccessDenied);
  EXPECT_EQ(file.TryAppend(), dos::AccessDenied);
  EXPECT_EQ(file.TryReset(), 0) << "reading is allowed";
  file.Close();
  EXPECT_EQ(dos::TryErase("ro.txt"), dos::AccessDenied);
  dos::RecordFile records("RO.TXT", 2);
  EXPECT_EQ(records.TryOpen(), dos::AccessDenied);
  EXPECT_EQ(TempDir::Read("ro.txt"), "keep\r\n");
}

}  // namespace
