/*
 * Runs a table of host errno values through the translation to DOS error codes: several host
 * errors share one DOS code, zero stays NoError, and a value with no entry of its own, here
 * EHOSTDOWN, comes out as AccessDenied.
 */
#include "platform/dos/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(FromErrno, Table) {
  struct Case {
    int err;
    int dos;
  };
  const Case cases[] = {
      {0, dos::NoError},
      {ENOENT, dos::FileNotFound},
      {ENOTDIR, dos::PathNotFound},
      {EMFILE, dos::TooManyOpenFiles},
      {ENFILE, dos::TooManyOpenFiles},
      {EACCES, dos::AccessDenied},
      {EPERM, dos::AccessDenied},
      {EISDIR, dos::AccessDenied},
      {EBADF, dos::InvalidHandle},
      {EXDEV, dos::NotSameDevice},
      {EEXIST, dos::FileExistsError},
      {ENOSPC, dos::DiskWriteError},
      {EDQUOT, dos::DiskWriteError},
      {EFBIG, dos::DiskWriteError},
      {EROFS, dos::WriteProtected},
      {ENXIO, dos::DriveNotReady},
      {ENOMEDIUM, dos::DriveNotReady},
      {EIO, dos::HardwareFailure},
      {EHOSTDOWN, dos::AccessDenied},  // anything else
  };
  for (const Case& c : cases) EXPECT_EQ(dos::FromErrno(c.err), c.dos) << "errno " << c.err;
}

}  // namespace
