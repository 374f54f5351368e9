// What the text, record and whole files share: a file opened by its DOS
// name, the close, and the automatic I/O check of their checked forms.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/paths.h"

namespace dos {

// The automatic I/O check on behalf of a checked form: a non-zero error
// becomes a run-time error whose address is `return_address`, the place
// that called the checked form (DOS_CALLER_ADDRESS taken there).
void CheckAt(int error, void* return_address);

#define DOS_CALLER_ADDRESS __builtin_extract_return_addr(__builtin_return_address(0))

// What an existing entry allows: 0, or 5 for a directory, or 5 for a file
// its owner may not write when writing is asked.
int CheckEntry(const std::string& path, bool for_writing);

// Resolves a name for opening; `must_exist` makes a missing file error 2.
int ResolveForOpen(std::string_view name, bool must_exist, bool for_writing, HostPath& host);

// Resolves a name as ResolveForOpen does and opens it with `flags`: 0 and
// the descriptor in `fd`, or the DOS error. Only a regular file is opened
// (error 5 for anything else), and the open never waits.
int OpenByName(std::string_view name, bool must_exist, bool for_writing, int flags, int& fd);

// The same for a file written in a directory other processes share (a log,
// the message file): a symbolic link in its place is never followed, and a
// file with other names as well (a hard link) never written, so neither can
// lead a write, a cut or a new file elsewhere. Each is refused with error
// 5, and reported (dos::ReportFileProblem) for the door log.
int OpenByNameNoLink(std::string_view name, bool must_exist, int flags, int& fd);

// Whether a failed open of `path` met a symbolic link; reports it for
// `name` when it did.
bool RefusedLink(std::string_view name, const std::string& path);

// close(2): 0 or the DOS error (an interrupted close has closed).
int CloseFd(int fd);

}  // namespace dos
