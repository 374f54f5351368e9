/*
 * Gives the door DOS-style text files, record files and whole-file operations on Linux
 * descriptors, with failures turned into DOS error numbers. The Try forms return the error, and
 * the checked forms hand it to CheckAt, which raises a run-time error at their caller's address. A
 * text file is either read through a buffer or written by gathering text in pending_, which goes
 * out under a lock at a flush, a close or past a size limit. A record file keeps its own
 * position_, reads ahead from there and drops what it read ahead before it writes.
 */
#include "platform/dos/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/control_bytes.h"
#include "platform/dos/errors.h"
#include "platform/dos/full_write.h"
#include "platform/dos/open_retrying.h"
#include "platform/dos/paths.h"
#include "platform/dos/temp_names.h"
#include "platform/process/termination.h"

namespace dos {
namespace {

constexpr std::size_t kReadBuffer = 4096;
constexpr std::size_t kWriteGather = 64 * 1024;
constexpr std::size_t kReadAhead = 64 * 1024;
constexpr std::uint64_t kEofSearch = 128;

// The automatic I/O check on behalf of a checked form: the error address
// is the place that called the checked form.
void CheckAt(int error, void* return_address) {
  if (error != 0) proc::RunErrorAt(error, proc::AddressInProgram(return_address));
}

// Has to stand in the body of the checked form itself, because the return address taken is that of
// the function it is expanded in.
#define CALLER_ADDRESS __builtin_extract_return_addr(__builtin_return_address(0))

// What an existing entry allows: 0, or 5 for a directory, or 5 for a file
// its owner may not write when writing is asked.
int CheckEntry(const std::string& path, bool for_writing) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return FromErrno(errno);
  if (S_ISDIR(st.st_mode)) return AccessDenied;
  if (for_writing && (st.st_mode & S_IWUSR) == 0) return AccessDenied;
  return NoError;
}

// Resolves a name for opening; `must_exist` makes a missing file error 2.
int ResolveForOpen(std::string_view name, bool must_exist, bool for_writing, HostPath& host) {
  host = Resolve(name);
  if (host.error != 0) return host.error;
  // A missing file that need not exist passes with 0, and the open flags then decide whether it is
  // created.
  if (!host.exists) return must_exist ? FileNotFound : NoError;
  return CheckEntry(host.path, for_writing);
}

// Resolves a name as ResolveForOpen does and opens it with `flags`: 0 and
// the descriptor in `fd`, or the DOS error.
int OpenByName(std::string_view name, bool must_exist, bool for_writing, int flags, int& fd) {
  HostPath host;
  if (int error = ResolveForOpen(name, must_exist, for_writing, host)) return error;
  fd = OpenRetrying(host.path, flags);
  if (fd < 0) return FromErrno(errno);
  return NoError;
}

int CloseFd(int fd) {
  // An interrupted close is not repeated: the descriptor is already gone, and its number may have
  // been given out again.
  if (::close(fd) != 0 && errno != EINTR) return FromErrno(errno);
  return NoError;
}

// Cuts the file at the first 1Ah within its last 128 bytes.
int CutAtEndMark(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return FromErrno(errno);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // A file of 1000 bytes is searched from 872 on, one of 50 bytes from 0. If the first mark found
  // is at tail[28], the file of 1000 bytes is cut to 900. A mark before the searched part is left
  // alone.
  const std::uint64_t from = size > kEofSearch ? size - kEofSearch : 0;
  char tail[kEofSearch];
  const auto length = static_cast<std::size_t>(size - from);
  std::size_t got = 0;
  // pread may return less than asked, so it is repeated until the tail is full. A result of 0
  // means the file has become shorter since fstat, and what did arrive is still searched.
  while (got < length) {
    ssize_t n = pread(fd, tail + got, length - got, static_cast<off_t>(from + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  const void* mark = std::memchr(tail, control::CtrlZ, got);
  if (mark == nullptr) return NoError;
  const auto at = from + static_cast<std::uint64_t>(static_cast<const char*>(mark) - tail);
  if (ftruncate(fd, static_cast<off_t>(at)) != 0) return FromErrno(errno);
  return NoError;
}

// An exclusive advisory lock on an open file for one write: every door
// that appends to a shared file (the message file, the logs) takes it, so
// the cut at 1Ah, the append and a cut back after a partial write are one
// step to the others. Released by its destructor (and by the close).
class WriteLock {
 public:
  explicit WriteLock(int fd) : fd_(fd) {
    // A signal can interrupt the wait for the lock, which is then asked for again.
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~WriteLock() { flock(fd_, LOCK_UN); }
  // A copy's destructor would release the lock while the first holder is still writing.
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  int fd_;
};

}  // namespace

// ---- Text files ----

TextFile::~TextFile() {
  // An error of this last write has nowhere to go from a destructor. A caller that must know of it
  // closes the file first.
  if (fd_ < 0) return;
  // A file being written when the process ends is completed.
  if (writing_) WriteOut();
  ::close(fd_);
  fd_ = -1;
}

// Only the name changes here. A file already open stays open under its descriptor until the next
// open or close.
void TextFile::Assign(std::string_view dos_name) { name_ = dos_name; }

int TextFile::TryReset() {
  // Closing first also writes out pending text, but an error of that close is not returned. If the
  // open below fails, the file stays closed.
  if (IsOpen()) TryClose();
  int fd = -1;
  if (int error = OpenByName(name_, true, false, O_RDONLY, fd)) return error;
  fd_ = fd;
  writing_ = false;
  at_end_ = false;
  buffer_.assign(kReadBuffer, 0);
  pos_ = fill_ = 0;
  pending_.clear();
  return NoError;
}

int TextFile::TryRewrite() {
  if (IsOpen()) TryClose();
  int fd = -1;
  // The old content is gone as soon as this open succeeds, before any new text is written.
  if (int error = OpenByName(name_, false, true, O_WRONLY | O_CREAT | O_TRUNC, fd)) return error;
  return StartWriting(fd);
}

int TextFile::TryAppend() {
  if (IsOpen()) TryClose();
  int fd = -1;
  // Opened for reading as well, because CutAtEndMark has to read the tail. A missing file is error
  // 2 and is not created.
  if (int error = OpenByName(name_, true, true, O_RDWR | O_APPEND, fd)) return error;
  // The cut at 1Ah is made under the lock of the first write, together
  // with it: a cut made now could take away what another node appends
  // before this one writes.
  int error = StartWriting(fd);
  // These flags are set after StartWriting, which clears both of them for a plain rewrite.
  appending_ = true;
  cut_pending_ = true;
  return error;
}

int TextFile::TryCreateNew() {
  if (IsOpen()) TryClose();
  HostPath host = Resolve(name_);
  if (host.error != 0) return host.error;
  if (host.exists) return FileExistsError;
  // Written at its end like an append: another node that finds the new
  // file and appends to it before this one writes loses nothing.
  int fd = OpenRetrying(host.path, O_WRONLY | O_CREAT | O_EXCL | O_APPEND);
  // If another process created the file since the check above, O_EXCL fails with EEXIST, which
  // reads as the same error 80.
  if (fd < 0) return FromErrno(errno);
  int error = StartWriting(fd);
  appending_ = true;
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

// To be called only when the buffer is used up, since whatever is left in it is dropped. A read of
// 0 bytes sets at_end_ and is not an error, so callers look at the flag as well as the result.
int TextFile::FillBuffer() {
  pos_ = fill_ = 0;
  if (buffer_.size() != kReadBuffer) buffer_.assign(kReadBuffer, 0);
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    fill_ = static_cast<std::size_t>(n);
    if (n == 0) at_end_ = true;
    return NoError;
  }
}

// Takes one line without its ending, which may be CR LF, CR or LF alone. At the end of the file it
// returns an empty line and no error, so only Eof tells that apart from a blank line. A last line
// without an ending is returned like the others.
int TextFile::TryReadLine(std::string& line, std::size_t capacity) {
  line.clear();
  if (!IsOpen()) return FileNotOpen;
  if (writing_) return NotOpenForInput;
  for (;;) {
    if (at_end_) return NoError;
    if (pos_ == fill_) {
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
      // The CR may be the last byte of the buffer with its LF still in the file. Without this
      // refill, that LF would be read as an extra empty line next time.
      if (pos_ == fill_) {
        if (int error = FillBuffer()) return error;
      }
      if (pos_ < fill_ && buffer_[pos_] == '\n') ++pos_;
      return NoError;
    }
    // Characters past the capacity are read but dropped: with a capacity of 3, "ABCDE" gives "ABC"
    // and the next call starts on the following line.
    if (line.size() < capacity) line += c;
  }
}

bool TextFile::Eof() {
  if (!IsOpen()) return true;
  if (writing_) return true;
  if (at_end_) return true;
  // Looking ahead may need a read, but no character is consumed. A failed read counts as the end,
  // so a loop that runs until Eof stops.
  if (pos_ == fill_ && FillBuffer() != 0) return true;
  if (at_end_) return true;
  if (buffer_[pos_] == control::CtrlZ) at_end_ = true;
  return at_end_;
}

int TextFile::WriteOut() { return WriteOutUpTo(pending_.size()); }

// Writes the first `count` pending bytes in one write under the file's
// lock. A write that could not be completed (a full disk) is cut back to
// where it began, so the file never keeps a torn line.
int TextFile::WriteOutUpTo(std::size_t count) {
  // A pending cut is made even with nothing to write, so an append that is opened and closed
  // without text still removes the end mark.
  if (count == 0 && !cut_pending_) return NoError;
  WriteLock lock(fd_);
  if (cut_pending_) {
    cut_pending_ = false;
    if (int error = CutAtEndMark(fd_)) return error;
  }
  if (count == 0) return NoError;
  off_t start = -1;
  if (appending_) {
    struct stat st {};
    // Taken under the lock and after the cut, so this is where the appended bytes will begin. The
    // descriptor's offset would not tell, as O_APPEND moves it to the end only at the write.
    if (fstat(fd_, &st) == 0) start = st.st_size;
  } else {
    start = lseek(fd_, 0, SEEK_CUR);
  }
  std::size_t written = 0;
  int error = WriteFully(fd_, pending_.data(), count, -1, &written);
  if (error != 0 && written > 0 && start >= 0 && ftruncate(fd_, start) == 0) {
    // Shortening the file does not move the offset, and a later write from the old offset would
    // leave a gap of zero bytes. An append needs no such step.
    if (!appending_) lseek(fd_, start, SEEK_SET);
    written = count;  // the group is dropped whole; the failure is reported
  }
  // If the partial write was not cut back, only the bytes that got out are removed, and the rest
  // stay pending for the next write.
  pending_.erase(0, written);
  return error;
}

int TextFile::TryWrite(std::string_view text) {
  if (!IsOpen()) return FileNotOpen;
  if (!writing_) return NotOpenForOutput;
  pending_ += text;
  if (pending_.size() <= kWriteGather) return NoError;
  // Past the gathering limit the complete lines go out now.
  const std::size_t end = pending_.rfind('\n');
  if (end == std::string::npos) return WriteOut();
  // With 65540 bytes pending and the last line feed at index 65499, 65500 bytes go out and the
  // unfinished line of 40 stays.
  return WriteOutUpTo(end + 1);
}

int TextFile::TryWriteLine(std::string_view text) {
  if (!IsOpen()) return FileNotOpen;
  if (!writing_) return NotOpenForOutput;
  // Text and ending are passed on as one piece. Were they written separately, crossing the
  // gathering limit between them could send the text out without its CR LF.
  std::string line(text);
  line += "\r\n";
  return TryWrite(line);
}

int TextFile::TryFlush() {
  if (!IsOpen()) return FileNotOpen;
  // A file open for reading has nothing to flush, and that is not an error.
  if (!writing_) return NoError;
  return WriteOut();
}

int TextFile::TryClose() {
  if (!IsOpen()) return FileNotOpen;
  // The descriptor is closed and the state reset even when the last text cannot be written. The
  // write error is returned in preference to the close error, as it came first.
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

// The checked forms must not be inlined: their return address would then be that of the
// surrounding function's caller, and the run-time error would name the wrong place.
__attribute__((noinline)) void TextFile::Reset() { CheckAt(TryReset(), CALLER_ADDRESS); }
__attribute__((noinline)) void TextFile::Rewrite() { CheckAt(TryRewrite(), CALLER_ADDRESS); }
__attribute__((noinline)) void TextFile::Append() { CheckAt(TryAppend(), CALLER_ADDRESS); }
__attribute__((noinline)) std::string TextFile::ReadLine(std::size_t capacity) {
  std::string line;
  CheckAt(TryReadLine(line, capacity), CALLER_ADDRESS);
  return line;
}
__attribute__((noinline)) void TextFile::Write(std::string_view text) { CheckAt(TryWrite(text), CALLER_ADDRESS); }
__attribute__((noinline)) void TextFile::WriteLine(std::string_view text) {
  CheckAt(TryWriteLine(text), CALLER_ADDRESS);
}
__attribute__((noinline)) void TextFile::Flush() { CheckAt(TryFlush(), CALLER_ADDRESS); }
__attribute__((noinline)) void TextFile::Close() { CheckAt(TryClose(), CALLER_ADDRESS); }

// ---- Record files ----

RecordFile::RecordFile(std::string_view dos_name, std::size_t record_size)
    : name_(dos_name), record_size_(record_size == 0 ? 1 : record_size) {}

// Records are written at once and never gathered, so closing is all there is to do.
RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RecordFile::DropReadAhead() {
  // With a fill of 0 no record passes the buffered test in TryRead, because record_size_ is at
  // least 1.
  ahead_start_ = 0;
  ahead_fill_ = 0;
}

int RecordFile::TryOpen() {
  if (IsOpen()) TryClose();
  int fd = -1;
  if (int error = OpenByName(name_, true, true, O_RDWR, fd)) return error;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    // Taken before the close, which may change errno.
    int error = FromErrno(errno);
    ::close(fd);
    return error;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  position_ = 0;
  DropReadAhead();
  return NoError;
}

int RecordFile::TryRead(void* record) {
  if (!IsOpen()) return FileNotOpen;
  // The whole record must lie in what was read ahead. With records of 100 bytes and 250 bytes read
  // from 0, those at 0 and 100 are served from memory, and the one at 200 goes back to the file.
  const bool buffered = position_ >= ahead_start_ && position_ + record_size_ <= ahead_start_ + ahead_fill_;
  if (!buffered) {
    // Whole records only: a size of 100 gives 655 records, or 65500 bytes. A record larger than
    // the limit is read one at a time.
    const std::size_t records = kReadAhead / record_size_ > 0 ? kReadAhead / record_size_ : 1;
    ahead_.resize(records * record_size_);
    ahead_start_ = position_;
    ahead_fill_ = 0;
    while (ahead_fill_ < ahead_.size()) {
      ssize_t n = pread(fd_, ahead_.data() + ahead_fill_, ahead_.size() - ahead_fill_,
                        static_cast<off_t>(ahead_start_ + ahead_fill_));
      if (n < 0) {
        if (errno == EINTR) continue;
        int error = FromErrno(errno);
        DropReadAhead();
        return error;
      }
      if (n == 0) break;
      ahead_fill_ += static_cast<std::size_t>(n);
    }
    // Too little for one record is error 100. The position stays, so a later call reads the file
    // again and finds a record added since.
    if (ahead_fill_ < record_size_) return ReadPastEnd;
  }
  std::memcpy(record, ahead_.data() + (position_ - ahead_start_), record_size_);
  position_ += record_size_;
  return NoError;
}

// Reads up to `most` records straight from the file into the caller's memory, which must have room
// for all of them. Reaching the end is no error: `got` is then smaller, or 0. On a failed read
// `got` is 0 and the position has not moved.
int RecordFile::TryReadRecords(void* records, std::size_t most, std::size_t& got) {
  got = 0;
  if (!IsOpen()) return FileNotOpen;
  DropReadAhead();
  auto* bytes = static_cast<unsigned char*>(records);
  const std::size_t room = most * record_size_;
  std::size_t fill = 0;
  while (fill < room) {
    const ssize_t n = pread(fd_, bytes + fill, room - fill, static_cast<off_t>(position_ + fill));
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    if (n == 0) break;
    fill += static_cast<std::size_t>(n);
  }
  got = fill / record_size_;
  // A partial record at the end is not counted: 250 bytes in records of 100 give 2, and the
  // position moves by 200.
  position_ += got * record_size_;
  if (position_ > size_) size_ = position_;
  return NoError;
}

int RecordFile::TrySeek(std::uint32_t record_number) {
  if (!IsOpen()) return FileNotOpen;
  // Widened before multiplying, since record 50000000 of 100 bytes starts at 5000000000, beyond 32
  // bits. The number is not compared with the file's size, so seeking to RecordCount places the
  // next write at the end.
  position_ = static_cast<std::uint64_t>(record_number) * record_size_;
  return NoError;
}

int RecordFile::TryWrite(const void* record) {
  if (!IsOpen()) return FileNotOpen;
  // What was read ahead may hold the old bytes of this record, and a later read would return them.
  DropReadAhead();
  const int error = WriteFully(fd_, record, record_size_, static_cast<std::int64_t>(position_));
  if (error != 0) return error;
  position_ += record_size_;
  if (position_ > size_) size_ = position_;
  return NoError;
}

// The file ends at the current position afterwards, so the record there and those behind it are
// gone. Seek first to the number of records to keep.
int RecordFile::TryTruncate() {
  if (!IsOpen()) return FileNotOpen;
  DropReadAhead();
  if (ftruncate(fd_, static_cast<off_t>(position_)) != 0) return FromErrno(errno);
  size_ = position_;
  return NoError;
}

bool RecordFile::Eof() {
  if (!IsOpen()) return true;
  if (position_ < size_) return false;
  // At the size known so far: another node may have added records since.
  struct stat st {};
  if (fstat(fd_, &st) == 0) size_ = static_cast<std::uint64_t>(st.st_size);
  return position_ >= size_;
}

// Asks the system each time, so records added by others count. A partial record does not: 250
// bytes in records of 100 give 2.
std::uint32_t RecordFile::RecordCount() {
  if (!IsOpen()) return 0;
  struct stat st {};
  if (fstat(fd_, &st) == 0) size_ = static_cast<std::uint64_t>(st.st_size);
  return static_cast<std::uint32_t>(size_ / record_size_);
}

int RecordFile::TryClose() {
  if (!IsOpen()) return FileNotOpen;
  int error = CloseFd(fd_);
  fd_ = -1;
  position_ = 0;
  size_ = 0;
  DropReadAhead();
  return error;
}

__attribute__((noinline)) void RecordFile::Open() { CheckAt(TryOpen(), CALLER_ADDRESS); }
__attribute__((noinline)) void RecordFile::Read(void* record) { CheckAt(TryRead(record), CALLER_ADDRESS); }
__attribute__((noinline)) void RecordFile::Seek(std::uint32_t record_number) {
  CheckAt(TrySeek(record_number), CALLER_ADDRESS);
}
__attribute__((noinline)) void RecordFile::Write(const void* record) { CheckAt(TryWrite(record), CALLER_ADDRESS); }
__attribute__((noinline)) void RecordFile::Close() { CheckAt(TryClose(), CALLER_ADDRESS); }

// ---- Whole files ----

int TryCreateExclusive(std::string_view dos_name, std::string_view content) {
  // The content is completed in a temporary file and only then linked to its real name, so nobody
  // finds a half-written file there. The link step is the one that refuses a name already taken.
  HostPath host;
  std::string temp;
  int fd = -1;
  if (int error = OpenTempForNew(dos_name, host, temp, fd)) return error;
  fchmod(fd, NewFileMode());
  int error = WriteFully(fd, content.data(), content.size());
  int closed = CloseFd(fd);
  if (error == 0) error = closed;
  if (error == 0) error = LinkWithoutReplacing(temp, host.path);
  // Needed after success as well as failure: a link adds a second name, and the temporary one
  // would otherwise remain.
  unlink(temp.c_str());
  return error;
}

int TryErase(std::string_view dos_name) {
  HostPath host = Resolve(dos_name);
  if (host.error != 0) return host.error;
  if (!host.exists) return FileNotFound;
  struct stat st {};
  // lstat looks at the entry itself, because unlink removes a symbolic link and not its target.
  if (lstat(host.path.c_str(), &st) != 0) return FromErrno(errno);
  if (S_ISDIR(st.st_mode)) return AccessDenied;
  // Linux would let a write-protected file be removed if its directory is writable, so the refusal
  // is made here. A link's own mode bits say nothing and are not asked.
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return AccessDenied;
  if (unlink(host.path.c_str()) != 0) return FromErrno(errno);
  return NoError;
}

__attribute__((noinline)) void Erase(std::string_view dos_name) { CheckAt(TryErase(dos_name), CALLER_ADDRESS); }

int TryRename(std::string_view from, std::string_view to) {
  HostPath source = Resolve(from);
  if (source.error != 0) return source.error;
  HostPath target = Resolve(to);
  if (target.error != 0) return target.error;
  // Checked before the source's existence, so a missing file renamed to another drive gives error
  // 17, not 2.
  if (source.drive != target.drive) return NotSameDevice;
  if (!source.exists) return FileNotFound;
  if (target.exists) return AccessDenied;
  // Never replaces an entry that appeared in the meantime.
  if (renameat2(AT_FDCWD, source.path.c_str(), AT_FDCWD, target.path.c_str(), RENAME_NOREPLACE) == 0) return NoError;
  // FromErrno would make this error 80. It is given as 5 to agree with the check on the target
  // above.
  if (errno == EEXIST) return AccessDenied;
  if (errno != EINVAL && errno != ENOSYS) return FromErrno(errno);
  if (std::rename(source.path.c_str(), target.path.c_str()) != 0) return FromErrno(errno);
  return NoError;
}

__attribute__((noinline)) void Rename(std::string_view from, std::string_view to) {
  CheckAt(TryRename(from, to), CALLER_ADDRESS);
}

int TryReplaceWhole(std::string_view dos_name, std::string_view content) {
  HostPath host = Resolve(dos_name);
  if (host.error != 0) return host.error;
  mode_t mode = 0;
  if (host.exists) {
    if (int error = CheckEntry(host.path, true); error != 0) return error;
    struct stat st {};
    if (stat(host.path.c_str(), &st) != 0) return FromErrno(errno);
    // The new file takes over the permission bits of the old one, which the rename would otherwise
    // lose.
    mode = st.st_mode & 07777;
  } else {
    mode = NewFileMode();
  }
  std::string temp;
  // The temporary file is in the same directory because rename works only within one file system.
  int fd = OpenTempBeside(host.path, temp);
  if (fd < 0) return FromErrno(errno);
  fchmod(fd, mode);
  int error = WriteFully(fd, content.data(), content.size());
  // The content must be on the disk before the rename, or a crash could leave the name on an empty
  // or partial file.
  if (error == 0 && fsync(fd) != 0) error = FromErrno(errno);
  const int closed = CloseFd(fd);
  if (error == 0) error = closed;
  if (error == 0 && std::rename(temp.c_str(), host.path.c_str()) != 0) error = FromErrno(errno);
  // Up to here the file under the real name is untouched, so removing the temporary one is all the
  // cleaning up needed.
  if (error != 0) {
    unlink(temp.c_str());
    return error;
  }
  // The rename itself reaches the disk with the directory.
  const std::size_t slash = host.path.rfind('/');
  // The slash is kept so that a file directly under the root gives "/" and not an empty name.
  const std::string dir = slash == std::string::npos ? std::string(".") : host.path.substr(0, slash + 1);
  const int dir_fd = OpenRetrying(dir, O_RDONLY | O_DIRECTORY);
  // The replacement has already taken place, so a failure to open or sync the directory is not
  // returned as an error.
  if (dir_fd >= 0) {
    fsync(dir_fd);
    CloseFd(dir_fd);
  }
  return NoError;
}

__attribute__((noinline)) void ReplaceWhole(std::string_view dos_name, std::string_view content) {
  CheckAt(TryReplaceWhole(dos_name, content), CALLER_ADDRESS);
}

}  // namespace dos
