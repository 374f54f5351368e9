/*
 * Opens files by DOS name and turns host failures into DOS error numbers. Both opens resolve the
 * name, check an existing entry and only then open it. The variant that refuses links looks for
 * one before that check, and again if the open fails with ELOOP.
 */
#include "platform/dos/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/errors.h"
#include "platform/dos/open_retrying.h"
#include "platform/dos/settings.h"
#include "platform/process/termination.h"

namespace dos {

void CheckAt(int error, void* return_address) {
  if (error != 0) proc::RunErrorAt(error, proc::AddressInProgram(return_address));
}

int CheckEntry(const std::string& path, bool for_writing) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return FromErrno(errno);
  if (S_ISDIR(st.st_mode)) return AccessDenied;
  // Only the owner's write bit counts, so mode 0444 gives 5 even to root.
  if (for_writing && (st.st_mode & S_IWUSR) == 0) return AccessDenied;
  return NoError;
}

int ResolveForOpen(std::string_view name, bool must_exist, bool for_writing, HostPath& host) {
  host = Resolve(name);
  if (host.error != 0) return host.error;
  // With must_exist false a missing file passes, and the open's flags decide whether it is
  // created.
  if (!host.exists) return must_exist ? FileNotFound : NoError;
  return CheckEntry(host.path, for_writing);
}

int OpenByName(std::string_view name, bool must_exist, bool for_writing, int flags, int& fd) {
  HostPath host;
  if (int error = ResolveForOpen(name, must_exist, for_writing, host)) return error;
  fd = OpenRegularFile(host.path, flags);
  if (fd < 0) return FromErrno(errno);
  return NoError;
}

bool RefusedLink(std::string_view name, const std::string& path) {
  struct stat st {};
  // lstat describes the link itself; stat would follow it.
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  ReportFileProblem(name, "a symbolic link; the door does not write through it");
  return true;
}

int OpenByNameNoLink(std::string_view name, bool must_exist, int flags, int& fd) {
  HostPath host = Resolve(name);
  if (host.error != 0) return host.error;
  // Looked at before the entry itself is: a link, even one that leads
  // nowhere, is refused.
  if (RefusedLink(name, host.path)) return AccessDenied;
  if (host.exists) {
    if (int error = CheckEntry(host.path, true)) return error;
  } else if (must_exist) {
    return FileNotFound;
  }
  fd = OpenForWriting(host.path, flags);
  if (fd >= 0) return NoError;
  // A link may have appeared since the first look, but ELOOP can also come from a directory above,
  // so the entry is examined again.
  if (errno == ELOOP && RefusedLink(name, host.path)) return AccessDenied;
  if (errno == EMLINK) {
    ReportFileProblem(name, WriteFailureWords(host.path, EMLINK));
    return AccessDenied;
  }
  return FromErrno(errno);
}

int CloseFd(int fd) {
  // After EINTR Linux has already released the descriptor; closing again could hit a reused
  // number.
  if (::close(fd) != 0 && errno != EINTR) return FromErrno(errno);
  return NoError;
}

}  // namespace dos
