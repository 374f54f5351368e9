// Files of fixed-size records, as the door kit uses them. Every operation
// has a Try form that returns 0 or the DOS / I/O error number, and a checked
// form, which is the automatic I/O check.
//
// Record files are opened as DOS open mode 42h: read and write access,
// deny-none. A file without its owner's write permission refuses that with
// error 5, also for root. Reading a partial or missing record is I/O error
// 100.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

class RecordFile {
 public:
  RecordFile(std::string_view dos_name, std::size_t record_size);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  std::size_t RecordSize() const { return record_size_; }

  int TryOpen();  // open mode 42h
  // Reads the record at the current position into `record` (RecordSize
  // bytes) and moves on by one record.
  int TryRead(void* record);
  // Reads the whole records from the current position on, at most `most` of
  // them, into `records` (room for `most` records), and moves on by them;
  // `got` is how many. A partial record at the end is not read (TryRead of
  // it is error 100); `got` is 0 there and at the end.
  int TryReadRecords(void* records, std::size_t most, std::size_t& got);
  int TrySeek(std::uint32_t record_number);  // counted from 0
  int TryWrite(const void* record);
  int TryTruncate();  // at the current position
  // True when the position is at or past the end of the file's bytes.
  bool Eof();
  std::uint32_t RecordCount();  // whole records in the file
  int TryClose();

  void Open();
  void Read(void* record);
  void Seek(std::uint32_t record_number);
  void Write(const void* record);
  void Close();

 private:
  void DropReadAhead();

  std::string name_;
  std::size_t record_size_;
  int fd_ = -1;
  std::uint64_t position_ = 0;  // byte position of the next record
  std::uint64_t size_ = 0;      // bytes in the file at the open
  // Sequential reads are served from a read-ahead buffer of whole records.
  std::vector<unsigned char> ahead_;
  std::uint64_t ahead_start_ = 0;
  std::size_t ahead_fill_ = 0;
};

}  // namespace dos
