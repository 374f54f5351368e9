#include "platform/dos/errors.h"

#include <cerrno>

namespace dos {
namespace {

struct ErrnoError {
  int err;
  int dos;
};

// Every errno the file services can meet, and the DOS or I/O error it reads
// as. An errno not listed is an access denial.
constexpr ErrnoError ErrnoTable[] = {
    {0, NoError},
    {ENOENT, FileNotFound},
    {ENOTDIR, PathNotFound},
    {ENAMETOOLONG, PathNotFound},
    {ELOOP, PathNotFound},
    {EMFILE, TooManyOpenFiles},
    {ENFILE, TooManyOpenFiles},
    {EACCES, AccessDenied},
    {EPERM, AccessDenied},
    {EISDIR, AccessDenied},
    {ETXTBSY, AccessDenied},
    {EBUSY, AccessDenied},
    {ENOTEMPTY, AccessDenied},
    {EBADF, InvalidHandle},
    {EINVAL, InvalidFunction},
    {ENOSYS, InvalidFunction},
    {EOPNOTSUPP, InvalidFunction},
    {EXDEV, NotSameDevice},
    {EEXIST, FileExistsError},
    {ENOSPC, DiskWriteError},
    {EDQUOT, DiskWriteError},
    {EFBIG, DiskWriteError},
    {EROFS, WriteProtected},
    {ENXIO, DriveNotReady},
    {ENODEV, DriveNotReady},
    {ENOMEDIUM, DriveNotReady},
    {ESTALE, DriveNotReady},
    {EIO, HardwareFailure},
};

}  // namespace

int FromErrno(int err) {
  for (const ErrnoError& entry : ErrnoTable) {
    if (entry.err == err) return entry.dos;
  }
  return AccessDenied;
}

}  // namespace dos
