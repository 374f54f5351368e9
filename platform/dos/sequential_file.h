// A file by its Linux path read from start to end in large blocks (a board's
// user base): only a regular file is opened, and the open never waits; the
// reads look at the end signal as every read of the runtime does
// (dos::ReadRetrying).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dos {

class SequentialFile {
 public:
  SequentialFile() = default;
  ~SequentialFile();
  SequentialFile(const SequentialFile&) = delete;
  SequentialFile& operator=(const SequentialFile&) = delete;

  // Opens `path` for reading, telling the system it is read in order: 0, or
  // the errno of the failure (EACCES for a file that is not a regular one;
  // dos::OpenFailureWords gives the words).
  int Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // Reads at the file's position until `size` bytes are in `buffer` or the
  // file ends: the bytes read. A read that fails ends the file too, and
  // Fault() says why ("read error: " and the system's words).
  std::size_t Fill(char* buffer, std::size_t size);
  // Whether a read met the end of the file (or failed).
  bool AtEnd() const { return at_end_; }
  const std::string& Fault() const { return fault_; }

  // Reads up to `size` bytes at `offset`, the position unmoved: the bytes
  // read, or -1 with errno.
  std::int64_t ReadAt(char* buffer, std::size_t size, std::int64_t offset);
  // The file's size, or -1.
  std::int64_t Size() const;

 private:
  int fd_ = -1;
  bool at_end_ = false;
  std::string fault_;
};

}  // namespace dos
