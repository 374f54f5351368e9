// A file written under a temporary name beside the one it is to have, so
// that a reader finds either no file or the whole of it.
#pragma once

#include <sys/types.h>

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

}  // namespace dos
