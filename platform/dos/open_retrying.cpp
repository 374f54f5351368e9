/*
 * Opens and reads files so that neither a signal nor a special file in the way leaves the caller
 * stuck or with half a result. Opens are made with O_NONBLOCK, which is cleared again afterwards
 * unless the caller asked for it. The two write opens share OpenFileForWriting, which checks the
 * open descriptor rather than the name, so the file examined is the file written. Failures travel
 * in errno, which is why it is set again after each close on a failure path, and the word
 * functions turn it into text.
 */
#include "platform/dos/open_retrying.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/process/termination.h"

namespace dos {

int OpenRetrying(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR && !proc::EndSignalled());
  // Only O_NONBLOCK is taken out of the flags read back, so others such as O_APPEND stay in force.
  if (fd >= 0 && (flags & O_NONBLOCK) == 0) {
    const int status = fcntl(fd, F_GETFL);
    if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  }
  return fd;
}

int OpenRegularFile(const std::string& path, int flags, mode_t mode) {
  const int fd = OpenRetrying(path, flags, mode);
  if (fd < 0) return fd;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set after the close, which may change errno itself.
    errno = EACCES;
    return -1;
  }
  return fd;
}

ssize_t ReadRetrying(int fd, void* buffer, std::size_t count, off_t offset) {
  // A signal that came before the read began would never interrupt it.
  proc::EndIfSignalled();
  for (;;) {
    const ssize_t n = offset < 0 ? ::read(fd, buffer, count) : ::pread(fd, buffer, count, offset);
    if (n >= 0 || errno != EINTR) return n;
    // When EndWaits() is true the loop simply reads again. Otherwise EndIfSignalled may end the
    // process here; if it returns, errno is set anew because that call may have changed it.
    if (proc::EndSignalled() && !proc::EndWaits()) {
      proc::EndIfSignalled();
      errno = EINTR;
      return -1;
    }
  }
}

namespace {

// openat(2) of `name` in `dir` that a signal may interrupt, as OpenRetrying.
int OpenAtRetrying(int dir, const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::openat(dir, name, flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR && !proc::EndSignalled());
  return fd;
}

// The file opened without waiting, under `dir`: checked as OpenForWriting
// says, then emptied when asked, and blocking again.
int OpenFileForWriting(int dir, const char* name, int flags, mode_t mode) {
  // O_TRUNC is held back from the open, since the kernel would empty the file before its type and
  // link count are known. The ftruncate below does it once those checks have passed.
  const int fd = OpenAtRetrying(dir, name, (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK, mode);
  if (fd < 0) {
    // A FIFO without a reader, a device without its driver.
    if (errno == ENXIO) errno = EACCES;
    return fd;
  }
  struct stat st {};
  int refusal = 0;
  if (fstat(fd, &st) != 0) {
    refusal = errno;
  } else if (!S_ISREG(st.st_mode)) {
    refusal = EACCES;
  } else if (st.st_nlink > 1) {
    refusal = EMLINK;
  } else if ((flags & O_TRUNC) != 0 && ftruncate(fd, 0) != 0) {
    refusal = errno;
  }
  if (refusal != 0) {
    ::close(fd);
    errno = refusal;
    return -1;
  }
  if ((flags & O_NONBLOCK) == 0) {
    const int status = fcntl(fd, F_GETFL);
    if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  }
  return fd;
}

}  // namespace

int OpenForWriting(const std::string& path, int flags, mode_t mode) {
  return OpenFileForWriting(AT_FDCWD, path.c_str(), flags, mode);
}

// For "/bbs/data/msgs/0001.msg" and two own parts, `parts` becomes "0001.msg", "msgs" and `given`
// becomes "/bbs/data". Doubled slashes yield no part. With no parts at all the open fails with
// ENOENT.
int OpenForWritingBelow(const std::string& path, std::size_t own_parts, int flags, mode_t mode) {
  // The parts from the end: the file, then the directories the door adds.
  std::vector<std::string> parts;
  std::size_t end = path.size();
  while (parts.size() < own_parts && end > 0) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (end > start) parts.push_back(path.substr(start, end - start));
    end = slash == std::string::npos ? 0 : slash;
  }
  if (parts.empty()) {
    errno = ENOENT;
    return -1;
  }
  // When the parts used up the whole path, the start is "/" for an absolute path and the working
  // directory for a relative one.
  const std::string given = end == 0 ? (path[0] == '/' ? std::string("/") : std::string(".")) : path.substr(0, end);
  int dir = OpenRetrying(given, O_RDONLY | O_DIRECTORY);
  // Walks from the outermost own directory down to index 1; index 0 is the file itself. Each step
  // closes the directory it came from, so one directory descriptor is held between steps.
  for (std::size_t i = parts.size() - 1; dir >= 0 && i > 0; --i) {
    const int next = OpenAtRetrying(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
    int err = errno;
    struct stat st {};
    // For a link, O_DIRECTORY with O_NOFOLLOW may report ENOTDIR. Looking at the entry itself
    // turns that into ELOOP, which WriteFailureWords needs to name the link.
    if (next < 0 && fstatat(dir, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) err = ELOOP;
    ::close(dir);
    errno = err;
    dir = next;
  }
  if (dir < 0) return -1;
  const int fd = OpenFileForWriting(dir, parts[0].c_str(), flags, mode);
  const int err = errno;
  ::close(dir);
  errno = err;
  return fd;
}

std::string WriteFailureWords(const std::string& path, int err) {
  if (err == ELOOP) return "a symbolic link; the door does not write through it";
  if (err == EMLINK) return "a hard link (the file has other names); the door does not write through it";
  return OpenFailureWords(path, err);
}

// A count below `count` with `err` 0 means the file ended. With an offset, each turn reads at
// offset plus `got`; a negative one stays -1, so reading goes on from the descriptor's own
// position.
std::size_t ReadFully(int fd, void* buffer, std::size_t count, off_t offset, int& err) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t got = 0;
  err = 0;
  while (got < count) {
    const ssize_t n = ReadRetrying(fd, bytes + got, count - got, offset < 0 ? -1 : offset + static_cast<off_t>(got));
    if (n < 0) err = errno;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

bool NamesIrregularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string OpenFailureWords(const std::string& path, int err) {
  // EACCES stands both for missing permission and for a refused file type, so the path is looked
  // at again to tell them apart.
  if (err == EACCES && NamesIrregularFile(path)) return "not a regular file";
  return std::strerror(err);
}

}  // namespace dos
