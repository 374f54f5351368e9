#include "platform/dos/text_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "platform/dos/clock.h"
#include "platform/dos/control_bytes.h"
#include "platform/dos/errors.h"
#include "platform/dos/file_access.h"
#include "platform/dos/full_write.h"
#include "platform/dos/open_retrying.h"
#include "platform/dos/paths.h"
#include "platform/dos/plain_text.h"
#include "platform/dos/settings.h"
#include "platform/process/termination.h"

namespace dos {
namespace {

constexpr std::size_t ReadBufferBytes = 4096;
constexpr std::size_t WriteGatherBytes = 64 * 1024;
constexpr std::uint64_t EofSearchBytes = 128;
// How much of a line cut short is skipped to find its end.
constexpr std::uint64_t LongestSkipBytes = 1024 * 1024;

// Cuts the file at the first 1Ah within its last 128 bytes.
int CutAtEndMark(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return FromErrno(errno);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t from = size > EofSearchBytes ? size - EofSearchBytes : 0;
  char tail[EofSearchBytes];
  const auto length = static_cast<std::size_t>(size - from);
  int err = 0;
  const std::size_t got = ReadFully(fd, tail, length, static_cast<off_t>(from), err);
  if (err != 0) return FromErrno(err);
  const void* mark = std::memchr(tail, control::CtrlZ, got);
  if (mark == nullptr) return NoError;
  const auto at = from + static_cast<std::uint64_t>(static_cast<const char*>(mark) - tail);
  if (ftruncate(fd, static_cast<off_t>(at)) != 0) return FromErrno(errno);
  return NoError;
}

// An exclusive advisory lock on an open file for one write: every door
// that appends to a shared file (the message file, the logs) takes it, so
// the cut at 1Ah, the append and a cut back after a partial write are one
// step to the others. Another door holds it only for its own write, so the
// wait for it is bounded (LockWaitMs on the door's clock; LockWaitAfterEndMs
// once a signal has asked the process to end): a lock another process keeps
// for ever cannot hold the door, which then writes without it and says so
// for the door log. A file whose lock was not had once is not waited for
// again in this run. Released by its destructor (and by the close).
class WriteLock {
 public:
  WriteLock(int fd, const std::string& name) : fd_(fd) {
    struct stat st {};
    const bool known = fstat(fd_, &st) == 0;
    const KeptFile file{st.st_dev, st.st_ino, name};
    const bool kept_before = known && Kept(file, false);
    Clock& clock = CurrentClock();
    const std::int64_t start = clock.SteadyMs();
    for (;;) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      const std::int64_t waited = clock.SteadyMs() - start;
      if (kept_before || waited >= (proc::EndSignalled() ? LockWaitAfterEndMs : LockWaitMs)) break;
      clock.Wait(LockRetryMs, {});
    }
    if (known) Kept(file, true);
    if (!proc::EndSignalled()) {
      ReportFileProblem(
          name, "locked by another process for " + std::to_string(LockWaitMs / 1000) + " s; written without its lock");
    }
  }
  ~WriteLock() {
    if (locked_) flock(fd_, LOCK_UN);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  // The files whose lock another process kept past the wait, by device,
  // inode and name.
  using KeptFile = std::tuple<dev_t, ino_t, std::string>;
  // Whether the file was kept locked before; `now` records that it is.
  static bool Kept(const KeptFile& file, bool now) {
    static std::mutex guard;
    static std::set<KeptFile> files;
    const std::lock_guard<std::mutex> hold(guard);
    return now ? !files.insert(file).second : files.count(file) != 0;
  }
  static constexpr int LockWaitMs = 2000;
  static constexpr int LockWaitAfterEndMs = 200;
  static constexpr int LockRetryMs = 10;
  int fd_;
  bool locked_ = false;
};

}  // namespace

TextFile::~TextFile() {
  if (fd_ < 0) return;
  // A file being written when the process ends is completed; no end that a
  // signal asks for is taken inside (none can pass a destructor).
  if (writing_) {
    const proc::EndHeldBack completing;
    WriteOut();
  }
  ::close(fd_);
  fd_ = -1;
}

void TextFile::Assign(std::string_view dos_name) { name_ = dos_name; }

int TextFile::TryReset() {
  if (IsOpen()) TryClose();
  int fd = -1;
  if (int error = OpenByName(name_, true, false, O_RDONLY, fd)) return error;
  fd_ = fd;
  writing_ = false;
  at_end_ = false;
  stopped_in_line_ = false;
  buffer_.assign(ReadBufferBytes, 0);
  pos_ = fill_ = 0;
  pending_.clear();
  return NoError;
}

int TextFile::TryRewrite() {
  if (IsOpen()) TryClose();
  int fd = -1;
  if (int error = OpenByNameNoLink(name_, false, O_WRONLY | O_CREAT | O_TRUNC, fd)) return error;
  return StartWriting(fd);
}

int TextFile::TryAppend() {
  if (IsOpen()) TryClose();
  int fd = -1;
  if (int error = OpenByNameNoLink(name_, true, O_RDWR | O_APPEND, fd)) return error;
  // The cut at 1Ah is made under the lock of the first write, together
  // with it: a cut made now could take away what another node appends
  // before this one writes.
  int error = StartWriting(fd);
  appending_ = true;
  cut_pending_ = true;
  return error;
}

int TextFile::TryCreateNew() {
  if (IsOpen()) TryClose();
  HostPath host = Resolve(name_);
  if (host.error != 0) return host.error;
  if (RefusedLink(name_, host.path)) return AccessDenied;
  if (host.exists) return FileExistsError;
  // Written at its end like an append: another node that finds the new
  // file and appends to it before this one writes loses nothing.
  int fd = OpenRegularFile(host.path, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW);
  if (fd < 0) return FromErrno(errno);
  int error = StartWriting(fd);
  appending_ = true;
  return error;
}

int TextFile::TryAppendOrCreate() {
  int error = TryAppend();
  if (error == FileNotFound) {
    error = TryCreateNew();
    if (error == FileExistsError) error = TryAppend();
  }
  return error;
}

int TextFile::StartWriting(int fd) {
  fd_ = fd;
  writing_ = true;
  appending_ = false;
  cut_pending_ = false;
  at_end_ = false;
  pending_.clear();
  return NoError;
}

int TextFile::FillBuffer() {
  pos_ = fill_ = 0;
  if (buffer_.size() != ReadBufferBytes) buffer_.assign(ReadBufferBytes, 0);
  const ssize_t n = ReadRetrying(fd_, buffer_.data(), buffer_.size());
  if (n < 0) return FromErrno(errno);
  fill_ = static_cast<std::size_t>(n);
  if (n == 0) at_end_ = true;
  return NoError;
}

int TextFile::TryReadLine(std::string& line, std::size_t capacity) {
  line.clear();
  if (!IsOpen()) return FileNotOpen;
  if (writing_) return NotOpenForInput;
  std::uint64_t skipped = 0;
  for (;;) {
    if (at_end_) return NoError;
    if (pos_ == fill_) {
      if (line.size() >= capacity) {
        // The rest of a line cut short is skipped, a buffer at a time: a
        // signal that asks the process to end ends it, and a line that
        // goes on past LongestSkip is no text line; the file is read no
        // further.
        proc::EndIfSignalled();
        skipped += fill_;
        if (skipped > LongestSkipBytes || proc::EndSignalled()) {
          stopped_in_line_ = skipped > LongestSkipBytes;
          at_end_ = true;
          return NoError;
        }
      }
      if (int error = FillBuffer()) return error;
      if (at_end_) return NoError;
    }
    const char c = buffer_[pos_];
    if (c == control::CtrlZ) {
      at_end_ = true;  // the mark stays where it is: Eof keeps seeing it
      return NoError;
    }
    ++pos_;
    if (c == '\n') return NoError;
    if (c == '\r') {
      if (pos_ == fill_) {
        if (int error = FillBuffer()) return error;
      }
      if (pos_ < fill_ && buffer_[pos_] == '\n') ++pos_;
      return NoError;
    }
    if (line.size() < capacity) line += c;
  }
}

bool TextFile::Eof() {
  if (!IsOpen()) return true;
  if (writing_) return true;
  if (at_end_) return true;
  if (pos_ == fill_ && FillBuffer() != 0) return true;
  if (at_end_) return true;
  if (buffer_[pos_] == control::CtrlZ) at_end_ = true;
  return at_end_;
}

bool TextFile::StartsAsText() {
  if (Eof()) return true;
  return std::memchr(buffer_.data() + pos_, '\0', fill_ - pos_) == nullptr;
}

int TextFile::WriteOut() { return WriteOutUpTo(pending_.size()); }

// Writes the first `count` pending bytes in one write under the file's
// lock. A write that could not be completed (a full disk) is cut back to
// where it began, so the file never keeps a torn line.
int TextFile::WriteOutUpTo(std::size_t count) {
  if (count == 0 && !cut_pending_) return NoError;
  WriteLock lock(fd_, name_);
  if (cut_pending_) {
    cut_pending_ = false;
    if (int error = CutAtEndMark(fd_)) return error;
  }
  if (count == 0) return NoError;
  off_t start = -1;
  if (appending_) {
    struct stat st {};
    if (fstat(fd_, &st) == 0) start = st.st_size;
  } else {
    start = lseek(fd_, 0, SEEK_CUR);
  }
  std::size_t written = 0;
  int error = WriteFully(fd_, pending_.data(), count, -1, &written);
  if (error != 0 && written > 0 && start >= 0 && ftruncate(fd_, start) == 0) {
    if (!appending_) lseek(fd_, start, SEEK_SET);
    written = count;  // the group is dropped whole; the failure is reported
  }
  pending_.erase(0, written);
  return error;
}

int TextFile::TryWrite(std::string_view text) {
  if (!IsOpen()) return FileNotOpen;
  if (!writing_) return NotOpenForOutput;
  return Gather(PlainText(text));
}

int TextFile::TryWriteLine(std::string_view text) {
  if (!IsOpen()) return FileNotOpen;
  if (!writing_) return NotOpenForOutput;
  std::string line = PlainText(text);
  line += "\r\n";
  return Gather(line);
}

int TextFile::Gather(std::string_view bytes) {
  pending_ += bytes;
  if (pending_.size() <= WriteGatherBytes) return NoError;
  // Past the gathering limit the complete lines go out now.
  const std::size_t end = pending_.rfind('\n');
  if (end == std::string::npos) return WriteOut();
  return WriteOutUpTo(end + 1);
}

int TextFile::TryFlush() {
  if (!IsOpen()) return FileNotOpen;
  if (!writing_) return NoError;
  return WriteOut();
}

int TextFile::TryClose() {
  if (!IsOpen()) return FileNotOpen;
  int error = writing_ ? WriteOut() : NoError;
  int closed = CloseFd(fd_);
  fd_ = -1;
  writing_ = false;
  appending_ = false;
  cut_pending_ = false;
  at_end_ = false;
  pending_.clear();
  pos_ = fill_ = 0;
  return error != 0 ? error : closed;
}

__attribute__((noinline)) void TextFile::Reset() { CheckAt(TryReset(), DOS_CALLER_ADDRESS); }
__attribute__((noinline)) void TextFile::Rewrite() { CheckAt(TryRewrite(), DOS_CALLER_ADDRESS); }
__attribute__((noinline)) void TextFile::Append() { CheckAt(TryAppend(), DOS_CALLER_ADDRESS); }
__attribute__((noinline)) std::string TextFile::ReadLine(std::size_t capacity) {
  std::string line;
  CheckAt(TryReadLine(line, capacity), DOS_CALLER_ADDRESS);
  return line;
}
__attribute__((noinline)) void TextFile::Write(std::string_view text) { CheckAt(TryWrite(text), DOS_CALLER_ADDRESS); }
__attribute__((noinline)) void TextFile::WriteLine(std::string_view text) {
  CheckAt(TryWriteLine(text), DOS_CALLER_ADDRESS);
}
__attribute__((noinline)) void TextFile::Flush() { CheckAt(TryFlush(), DOS_CALLER_ADDRESS); }
__attribute__((noinline)) void TextFile::Close() { CheckAt(TryClose(), DOS_CALLER_ADDRESS); }

}  // namespace dos
