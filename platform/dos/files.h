// Files as the door kit uses them: text files of lines and files of
// fixed-size records, each opened, used and closed within one operation.
//
// Every operation has a Try form that returns 0 or the DOS / I/O error
// number, and a checked form, which is the automatic I/O check: a failure
// becomes a run-time error (platform/process/termination.h).
//
// Text files. Reading: a line ends at CR, and an LF right after it is
// skipped; a lone LF ends a line too (boards on Linux write drop files with
// LF line ends); 1Ah ends the file; a line longer than the caller's capacity
// is cut and the rest of it skipped. Writing: lines end in CR LF. Opening for
// append first cuts the file at the first 1Ah within its last 128 bytes. The
// lines written between an open and the close go to the file in one write
// at the close (or when 64 KiB have gathered), appended with O_APPEND, so
// that doors on several nodes appending to one file never tear or lose a
// line. Each write takes an exclusive advisory lock (flock) on the file; an
// append's cut at 1Ah is made under the lock of its first write, and a write
// the disk could not take whole is cut back to where it began, so a file
// never keeps a torn line. A file still open when the process ends is
// completed and closed by its destructor.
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

class TextFile {
 public:
  TextFile() = default;
  explicit TextFile(std::string_view dos_name) : name_(dos_name) {}
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void Assign(std::string_view dos_name);
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return fd_ >= 0; }

  int TryReset();      // open an existing file for reading
  int TryRewrite();    // create, or empty an existing file, for writing
  int TryAppend();     // open an existing file for appending (cut at 1Ah)
  int TryCreateNew();  // create a file that must not exist yet (error 80)
  // Reads one line, cut to `capacity` characters. At the end of the file the
  // line is empty and the result is 0, as a Pascal ReadLn gives.
  int TryReadLine(std::string& line, std::size_t capacity = 255);
  bool Eof();
  int TryWrite(std::string_view text);
  int TryWriteLine(std::string_view text);
  int TryFlush();
  int TryClose();

  // The checked forms.
  void Reset();
  void Rewrite();
  void Append();
  std::string ReadLine(std::size_t capacity = 255);
  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  void Flush();
  void Close();

 private:
  int FillBuffer();
  int WriteOut();
  int WriteOutUpTo(std::size_t count);
  int StartWriting(int fd);

  std::string name_;
  int fd_ = -1;
  bool writing_ = false;
  bool at_end_ = false;       // a 1Ah or the physical end was reached
  bool appending_ = false;    // opened for appending (O_APPEND)
  bool cut_pending_ = false;  // the cut at 1Ah is still to be made
  std::vector<char> buffer_;  // read buffer of 4096 bytes, or pending output
  std::size_t pos_ = 0;
  std::size_t fill_ = 0;
  std::string pending_;
};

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

// Creates a file that must not exist yet with its whole content at once:
// the content is written beside it under a hidden temporary name and then
// linked into place, so another process sees either no file or the
// complete one. 80 when the file exists already.
int TryCreateExclusive(std::string_view dos_name, std::string_view content);

// Gives a file its whole new content at once: the content is written beside
// it under a hidden temporary name, flushed to the disk and renamed over the
// file, so that at every moment another process (or the board after a crash)
// finds either the complete old file or the complete new one. A missing file
// is created; a file its owner may not write is error 5, as for a rewrite.
int TryReplaceWhole(std::string_view dos_name, std::string_view content);
void ReplaceWhole(std::string_view dos_name, std::string_view content);

// Int 21h function 41h.
int TryErase(std::string_view dos_name);
void Erase(std::string_view dos_name);
// Int 21h function 56h; 17 across drives.
int TryRename(std::string_view from, std::string_view to);
void Rename(std::string_view from, std::string_view to);

}  // namespace dos
