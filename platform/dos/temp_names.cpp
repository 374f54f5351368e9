#include "platform/dos/temp_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/errors.h"
#include "platform/dos/full_write.h"
#include "platform/dos/open_retrying.h"

namespace dos {

int OpenTempBeside(const std::string& path, std::string& temp) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  temp = dir + "." + base + ".XXXXXX";
  return mkostemp(temp.data(), O_CLOEXEC);
}

int OpenTempForNew(std::string_view dos_name, HostPath& host, std::string& temp, int& fd) {
  host = Resolve(dos_name);
  if (host.error != 0) return host.error;
  if (host.exists) return FileExistsError;
  fd = OpenTempBeside(host.path, temp);
  if (fd < 0) return FromErrno(errno);
  return NoError;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

int LinkWithoutReplacing(const std::string& temp, const std::string& path) {
  if (link(temp.c_str(), path.c_str()) == 0) return NoError;
  // Where hard links are not to be had, a rename that never replaces
  // gives the same all-or-nothing appearance.
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) return FromErrno(errno);
    return NoError;
  }
  return FromErrno(errno);
}

void SyncDirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const int dir_fd = OpenRetrying(dir, O_RDONLY | O_DIRECTORY);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    ::close(dir_fd);
  }
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (created_ && !placed_) unlink(temp_.c_str());
}

int ReplacingFile::Failed(Step step, int err) {
  failed_ = step;
  return err;
}

int ReplacingFile::Create() {
  fd_ = OpenTempBeside(path_, temp_);
  if (fd_ < 0) return Failed(Step::Create, errno);
  created_ = true;
  struct stat old {};
  const mode_t mode = stat(path_.c_str(), &old) == 0 ? old.st_mode & 07777 : NewFileMode();
  if (fchmod(fd_, mode) != 0) return Failed(Step::Permissions, errno);
  return 0;
}

int ReplacingFile::Write(const void* data, std::size_t size) {
  if (WriteFully(fd_, data, size) != NoError) return Failed(Step::Write, errno);
  return 0;
}

int ReplacingFile::Place() {
  if (fsync(fd_) != 0) return Failed(Step::Flush, errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Failed(Step::Close, errno);
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) return Failed(Step::Rename, errno);
  placed_ = true;
  SyncDirectoryOf(path_);
  return 0;
}

}  // namespace dos
