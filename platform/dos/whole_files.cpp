/*
 * Builds new content in a temporary file beside the target and gives it the real name only once it
 * is completely written, by a link when the name must be new and by a rename when it may replace.
 * Erasing and renaming first resolve the DOS name to a host path and test by hand what DOS would
 * refuse. The Try forms return the error, and the checked forms hand it to CheckAt with their
 * caller's address.
 */
#include "platform/dos/whole_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dos/errors.h"
#include "platform/dos/file_access.h"
#include "platform/dos/full_write.h"
#include "platform/dos/open_retrying.h"
#include "platform/dos/paths.h"
#include "platform/dos/temp_names.h"

namespace dos {

int TryCreateExclusive(std::string_view dos_name, std::string_view content) {
  HostPath host;
  std::string temp;
  int fd = -1;
  if (int error = OpenTempForNew(dos_name, host, temp, fd)) return error;
  fchmod(fd, NewFileMode());
  int error = WriteFully(fd, content.data(), content.size());
  int closed = CloseFd(fd);
  // The first failure is the one reported; a close error counts only when the write succeeded.
  if (error == 0) error = closed;
  if (error == 0) error = LinkWithoutReplacing(temp, host.path);
  // Runs on success too, since a link leaves the temporary name as a second name of the file.
  unlink(temp.c_str());
  return error;
}

int TryErase(std::string_view dos_name) {
  HostPath host = Resolve(dos_name);
  if (host.error != 0) return host.error;
  if (!host.exists) return FileNotFound;
  struct stat st {};
  if (lstat(host.path.c_str(), &st) != 0) return FromErrno(errno);
  if (S_ISDIR(st.st_mode)) return AccessDenied;
  // On the host, unlink asks for write permission on the directory, not the file, so a read-only
  // file has to be refused here. A symbolic link is exempt: its own mode bits do not protect it,
  // and unlink removes the link, not its target.
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return AccessDenied;
  if (unlink(host.path.c_str()) != 0) return FromErrno(errno);
  return NoError;
}

__attribute__((noinline)) void Erase(std::string_view dos_name) { CheckAt(TryErase(dos_name), DOS_CALLER_ADDRESS); }

int TryRename(std::string_view from, std::string_view to) {
  HostPath source = Resolve(from);
  if (source.error != 0) return source.error;
  HostPath target = Resolve(to);
  if (target.error != 0) return target.error;
  // Tested before existence, so a missing source named across drives gives 17, not file not found.
  if (source.drive != target.drive) return NotSameDevice;
  if (!source.exists) return FileNotFound;
  if (target.exists) return AccessDenied;
  // Never replaces an entry that appeared in the meantime.
  if (renameat2(AT_FDCWD, source.path.c_str(), AT_FDCWD, target.path.c_str(), RENAME_NOREPLACE) == 0) return NoError;
  if (errno == EEXIST) return AccessDenied;
  // These two can mean that the file system or kernel does not know the no-replace flag, so a
  // plain rename is tried; other errors are final.
  if (errno != EINVAL && errno != ENOSYS) return FromErrno(errno);
  if (std::rename(source.path.c_str(), target.path.c_str()) != 0) return FromErrno(errno);
  return NoError;
}

__attribute__((noinline)) void Rename(std::string_view from, std::string_view to) {
  CheckAt(TryRename(from, to), DOS_CALLER_ADDRESS);
}

int TryReplaceWhole(std::string_view dos_name, std::string_view content) {
  HostPath host = Resolve(dos_name);
  if (host.error != 0) return host.error;
  mode_t mode = 0;
  if (host.exists) {
    if (int error = CheckEntry(host.path, true); error != 0) return error;
    struct stat st {};
    if (stat(host.path.c_str(), &st) != 0) return FromErrno(errno);
    // The rename puts a new file under the name, so the old permissions must be carried over:
    // 0100640 masked gives 0640.
    mode = st.st_mode & 07777;
  } else {
    mode = NewFileMode();
  }
  std::string temp;
  int fd = OpenTempBeside(host.path, temp);
  if (fd < 0) return FromErrno(errno);
  fchmod(fd, mode);
  int error = WriteFully(fd, content.data(), content.size());
  // Flushed before the rename, or a crash could leave the name on a file whose content never
  // reached the disk.
  if (error == 0 && fsync(fd) != 0) error = FromErrno(errno);
  const int closed = CloseFd(fd);
  if (error == 0) error = closed;
  if (error == 0 && std::rename(temp.c_str(), host.path.c_str()) != 0) error = FromErrno(errno);
  if (error != 0) {
    unlink(temp.c_str());
    return error;
  }
  // The rename itself reaches the disk with the directory.
  SyncDirectoryOf(host.path);
  return NoError;
}

__attribute__((noinline)) void ReplaceWhole(std::string_view dos_name, std::string_view content) {
  CheckAt(TryReplaceWhole(dos_name, content), DOS_CALLER_ADDRESS);
}

}  // namespace dos
