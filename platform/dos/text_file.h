// Text files of lines, as the door kit uses them: each opened, used and
// closed within one operation.
//
// Every operation has a Try form that returns 0 or the DOS / I/O error
// number, and a checked form, which is the automatic I/O check: a failure
// becomes a run-time error (platform/process/termination.h).
//
// A file written (rewritten, appended to, created) is never a symbolic
// link: one in its place is refused with error 5, not followed, and
// reported for the door log. Only a regular file is read or written.
//
// Reading: a line ends at CR, and an LF right after it is
// skipped; a lone LF ends a line too (boards on Linux write drop files with
// LF line ends); 1Ah ends the file; a line longer than the caller's capacity
// is cut and the rest of it skipped, for at most 1 MiB: a line that goes on
// beyond that is no line of a text, and the file ends there. While a line's
// rest is skipped, and when a read is interrupted, a signal that asks the
// process to end ends it (proc::EndIfSignalled). Writing: lines end in CR LF, and every
// control byte of the text written becomes "?" (platform/dos/plain_text.h),
// so no text forges a line or ends the file. Opening for
// append first cuts the file at the first 1Ah within its last 128 bytes. The
// lines written between an open and the close go to the file in one write
// at the close (or when 64 KiB have gathered), appended with O_APPEND, so
// that doors on several nodes appending to one file never tear or lose a
// line. Each write takes an exclusive advisory lock (flock) on the file; an
// append's cut at 1Ah is made under the lock of its first write, and a write
// the disk could not take whole is cut back to where it began, so a file
// never keeps a torn line. A file still open when the process ends is
// completed and closed by its destructor.
#pragma once

#include <cstddef>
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
  // Open for appending, creating the file when it is missing; a file that
  // another process creates at the same moment is appended to, never emptied.
  int TryAppendOrCreate();
  // Reads one line, cut to `capacity` characters. At the end of the file the
  // line is empty and the result is 0, as a Pascal ReadLn gives.
  int TryReadLine(std::string& line, std::size_t capacity = 255);
  bool Eof();
  // Whether the reading stopped in a line that went on for more than 1 MiB
  // without an end: what follows is not read.
  bool StoppedInALine() const { return stopped_in_line_; }
  // Whether a file open for reading begins as a text does: its first block
  // (up to 4 KiB) holds no 00h byte. Asked before the first line is read.
  bool StartsAsText();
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
  int Gather(std::string_view bytes);

  std::string name_;
  int fd_ = -1;
  bool writing_ = false;
  bool at_end_ = false;  // a 1Ah or the physical end was reached
  bool stopped_in_line_ = false;
  bool appending_ = false;    // opened for appending (O_APPEND)
  bool cut_pending_ = false;  // the cut at 1Ah is still to be made
  std::vector<char> buffer_;  // read buffer of 4096 bytes, or pending output
  std::size_t pos_ = 0;
  std::size_t fill_ = 0;
  std::string pending_;
};

}  // namespace dos
