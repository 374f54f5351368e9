#include "platform/dos/held_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/dos/errors.h"
#include "platform/dos/full_write.h"
#include "platform/dos/open_retrying.h"
#include "platform/dos/paths.h"
#include "platform/dos/temp_names.h"
#include "platform/dos/whole_files.h"

namespace dos {
namespace {

// The held file's descriptor, which keeps its lock, and its path; -1 when
// none.
int held_fd = -1;
std::string held_path;

void DropHeld() {
  if (held_fd >= 0) ::close(held_fd);
  held_fd = -1;
  held_path.clear();
}

constexpr std::size_t MostOfAFile = 64 * 1024;

bool LockNow(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Whether the name itself (not a link's target) is the open file.
bool SameFile(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

std::string ReadSome(int fd) {
  std::string content(MostOfAFile, '\0');
  int err = 0;
  content.resize(ReadFully(fd, content.data(), content.size(), 0, err));
  return content;
}

}  // namespace

int TryCreateHeld(std::string_view dos_name, std::string_view content) {
  HostPath host;
  std::string temp;
  int fd = -1;
  if (int error = OpenTempForNew(dos_name, host, temp, fd)) return error;
  // Locked before it has its name: nobody can find it unlocked.
  int error = LockNow(fd) ? NoError : FromErrno(errno);
  fchmod(fd, NewFileMode());
  if (error == 0) error = WriteFully(fd, content.data(), content.size());
  if (error == 0) error = LinkWithoutReplacing(temp, host.path);
  unlink(temp.c_str());
  if (error != 0) {
    ::close(fd);
    return error;
  }
  DropHeld();
  held_fd = fd;
  held_path = host.path;
  return NoError;
}

int TryReleaseHeld(std::string_view dos_name) {
  if (held_fd < 0) {
    // Not a file this process holds under its lock (one of an earlier
    // program of the same run): deleted by its name.
    HostPath host = Resolve(dos_name);
    if (host.error != 0) return host.error;
    return host.exists ? TryErase(dos_name) : NoError;
  }
  // Only the file this process linked, by its own path and only while that
  // path still leads to it (the same device and inode): a file another
  // process or the sysop put there meanwhile, under this name in any case,
  // stays. Deleted while still locked: a run looking at it now finds either
  // the locked file or no file.
  int error = NoError;
  if (SameFile(held_fd, held_path) && unlink(held_path.c_str()) != 0 && errno != ENOENT) error = FromErrno(errno);
  DropHeld();
  return error;
}

FoundFile TryRemoveStale(std::string_view dos_name, bool (*is_ours)(std::string_view content),
                         std::optional<std::string>* content) {
  if (content != nullptr) content->reset();
  HostPath host = Resolve(dos_name);
  if (host.error != 0) return FoundFile::Held;
  if (!host.exists) return FoundFile::Changed;
  // The name itself is looked at: a link, a FIFO or a device there is
  // neither followed, nor opened for reading, nor removed.
  struct stat named {};
  if (lstat(host.path.c_str(), &named) != 0) return errno == ENOENT ? FoundFile::Changed : FoundFile::Held;
  if (!S_ISREG(named.st_mode)) return FoundFile::NotAFile;
  // Opened for writing where it may be: over NFS an exclusive flock is a
  // write lock on the server, which needs a file open for writing.
  int fd = OpenRetrying(host.path, O_RDWR | O_NOFOLLOW);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = OpenRetrying(host.path, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return FoundFile::Changed;
    return errno == ELOOP || errno == ENXIO ? FoundFile::NotAFile : FoundFile::Held;
  }
  // Closed however the look ends: a read may end the process (a signal).
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  FoundFile found = FoundFile::Held;
  struct stat st {};
  std::string read;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    found = FoundFile::NotAFile;
  } else if (LockNow(fd)) {
    // Another run may have removed and replaced it since it was opened.
    if (!SameFile(fd, host.path)) {
      found = FoundFile::Changed;
    } else if (read = ReadSome(fd); !is_ours(read)) {
      found = FoundFile::Foreign;
    } else if (unlink(host.path.c_str()) == 0) {
      found = FoundFile::Removed;
    } else {
      found = errno == ENOENT ? FoundFile::Changed : FoundFile::Held;
    }
  } else {
    read = ReadSome(fd);
  }
  if (content != nullptr && (found == FoundFile::Held || found == FoundFile::Foreign)) *content = std::move(read);
  return found;
}

}  // namespace dos
