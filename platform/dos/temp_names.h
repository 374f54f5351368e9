// A file written under a temporary name beside the one it is to have, so
// that a reader finds either no file or the whole of it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos/paths.h"

namespace dos {

// Opens a new temporary file ".NAME.XXXXXX" in the directory of `path`
// (close-on-exec); `temp` gets its name. The descriptor, or -1 with errno.
int OpenTempBeside(const std::string& path, std::string& temp);

// Resolves `dos_name` for a file that is not there yet (error 80 when it
// is) and opens a temporary file beside it: 0 with `host`, `temp` and the
// descriptor `fd`, or the DOS error.
int OpenTempForNew(std::string_view dos_name, HostPath& host, std::string& temp, int& fd);

// The mode a new file gets: 0666 less the process's umask.
mode_t NewFileMode();

// Gives the temporary file `temp` the name `path` without ever replacing an
// entry of that name: a hard link, or where links are not to be had a
// rename that never replaces. 0 or the DOS error. `temp` keeps its name.
int LinkWithoutReplacing(const std::string& temp, const std::string& path);

// Makes a rename in the directory of `path` reach the disk.
void SyncDirectoryOf(const std::string& path);

// A file, by its Linux path, written whole under a temporary name beside it
// and then renamed into its place, so that a reader finds the old file or
// the whole new one: it gets the old file's permissions (a new file's when
// there was none), and its temporary file is removed unless it was placed,
// also by RemoveUnplacedTempFiles when a signal ends the process.
// Each step gives 0 or the errno of its failure.
class ReplacingFile {
 public:
  explicit ReplacingFile(std::string path) : path_(std::move(path)) {}
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The step a failure was in.
  enum class Step { Create, Permissions, Write, Flush, Close, Rename };

  int Create();
  int Write(const void* data, std::size_t size);
  // Flushed to the disk, closed, renamed over the file, the rename flushed.
  int Place();
  Step FailedStep() const { return failed_; }
  // The temporary file's name ("" before Create).
  const std::string& TempName() const { return temp_; }
  // Whether `other` names the very file this one would replace (the same
  // file, by any of its names): false when either is not there.
  bool Replaces(const std::string& other) const;

 private:
  int Failed(Step step, int err);

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  bool created_ = false;
  bool placed_ = false;
  Step failed_ = Step::Create;
  int slot_ = -1;  // its name's place among the unplaced files, or -1
};

// Removes the temporary file of every ReplacingFile not yet placed: for a
// signal handler that ends the process at once, where the files' own ends
// never come. Only calls a handler may make.
void RemoveUnplacedTempFiles();

}  // namespace dos
