/*
 * Reads and writes fixed-size records through one descriptor and a byte position that is kept here
 * and passed with each transfer, so the descriptor's own offset does not matter. TryRead serves
 * from a buffer filled ahead; the block read, the write and the truncation drop that buffer first
 * and go straight to the file. The checked forms at the end hand a Try form's result to CheckAt.
 */
#include "platform/dos/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/dos/errors.h"
#include "platform/dos/file_access.h"
#include "platform/dos/full_write.h"
#include "platform/dos/open_retrying.h"

namespace dos {
namespace {

constexpr std::size_t ReadAheadBytes = 64 * 1024;

}  // namespace

// A record size of 0 becomes 1, since the size is a divisor below.
RecordFile::RecordFile(std::string_view dos_name, std::size_t record_size)
    : name_(dos_name), record_size_(record_size == 0 ? 1 : record_size) {}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RecordFile::DropReadAhead() {
  ahead_start_ = 0;
  ahead_fill_ = 0;
}

int RecordFile::TryOpen() {
  if (IsOpen()) TryClose();
  int fd = -1;
  if (int error = OpenByName(name_, true, true, O_RDWR, fd)) return error;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    // The error is taken before close, which may change errno.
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
  // The whole record must lie in the buffer. A seek leaves the buffer alone, so going back within
  // it needs no read.
  const bool buffered = position_ >= ahead_start_ && position_ + record_size_ <= ahead_start_ + ahead_fill_;
  if (!buffered) {
    // Records of 100 bytes give 655 records, 65500 bytes; a record larger than 64 KB still gets
    // room for one.
    const std::size_t records = ReadAheadBytes / record_size_ > 0 ? ReadAheadBytes / record_size_ : 1;
    ahead_.resize(records * record_size_);
    ahead_start_ = position_;
    int err = 0;
    ahead_fill_ = ReadFully(fd_, ahead_.data(), ahead_.size(), static_cast<off_t>(ahead_start_), err);
    if (err != 0) {
      DropReadAhead();
      return FromErrno(err);
    }
    // The position stays, and so short a fill does not count as buffered: the next TryRead asks
    // the file again and finds a record added meanwhile.
    if (ahead_fill_ < record_size_) return ReadPastEnd;
  }
  std::memcpy(record, ahead_.data() + (position_ - ahead_start_), record_size_);
  position_ += record_size_;
  return NoError;
}

int RecordFile::TryReadRecords(void* records, std::size_t most, std::size_t& got) {
  got = 0;
  if (!IsOpen()) return FileNotOpen;
  DropReadAhead();
  auto* bytes = static_cast<unsigned char*>(records);
  const std::size_t room = most * record_size_;
  int err = 0;
  const std::size_t fill = ReadFully(fd_, bytes, room, static_cast<off_t>(position_), err);
  if (err != 0) return FromErrno(err);
  // With 250 bytes left and records of 100, `got` is 2 and the position moves 200, to the start of
  // the partial record.
  got = fill / record_size_;
  position_ += got * record_size_;
  if (position_ > size_) size_ = position_;
  return NoError;
}

int RecordFile::TrySeek(std::uint32_t record_number) {
  if (!IsOpen()) return FileNotOpen;
  position_ = static_cast<std::uint64_t>(record_number) * record_size_;
  return NoError;
}

int RecordFile::TryWrite(const void* record) {
  if (!IsOpen()) return FileNotOpen;
  // The bytes read ahead may be the ones this write replaces.
  DropReadAhead();
  const int error = WriteFully(fd_, record, record_size_, static_cast<std::int64_t>(position_));
  if (error != 0) return error;
  position_ += record_size_;
  if (position_ > size_) size_ = position_;
  return NoError;
}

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

std::uint32_t RecordFile::RecordCount() {
  if (!IsOpen()) return 0;
  struct stat st {};
  if (fstat(fd_, &st) == 0) size_ = static_cast<std::uint64_t>(st.st_size);
  return static_cast<std::uint32_t>(size_ / record_size_);
}

int RecordFile::TryClose() {
  if (!IsOpen()) return FileNotOpen;
  int error = CloseFd(fd_);
  // The object counts as closed even when CloseFd reports an error, so the descriptor is not
  // closed twice.
  fd_ = -1;
  position_ = 0;
  size_ = 0;
  DropReadAhead();
  return error;
}

__attribute__((noinline)) void RecordFile::Open() { CheckAt(TryOpen(), DOS_CALLER_ADDRESS); }
__attribute__((noinline)) void RecordFile::Read(void* record) { CheckAt(TryRead(record), DOS_CALLER_ADDRESS); }
__attribute__((noinline)) void RecordFile::Seek(std::uint32_t record_number) {
  CheckAt(TrySeek(record_number), DOS_CALLER_ADDRESS);
}
__attribute__((noinline)) void RecordFile::Write(const void* record) { CheckAt(TryWrite(record), DOS_CALLER_ADDRESS); }
__attribute__((noinline)) void RecordFile::Close() { CheckAt(TryClose(), DOS_CALLER_ADDRESS); }

}  // namespace dos
