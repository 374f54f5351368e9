/*
 * Lets a file appear under its name only when complete. The caller opens a temporary file beside
 * the target, fills it, then has LinkWithoutReplacing give it the real name, which fails if that
 * name was taken meanwhile.
 */
#include "platform/dos/temp_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/errors.h"

namespace dos {

int OpenTempBeside(const std::string& path, std::string& temp) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // For /srv/bbs/USERS.DAT the template is /srv/bbs/.USERS.DAT.XXXXXX, whose X's mkostemp replaces
  // in place. The shared directory matters because links and renames cannot cross file systems.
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
  // umask can be read only by setting it, so the old mask is put back at once. A mask of 022 gives
  // mode 0644.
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

}  // namespace dos
