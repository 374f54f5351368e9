// Lines appended by hand to a file that other programs write too (a board's
// telegram file, its sysop log), by a Linux path: in one write with
// O_APPEND, so that nothing else written at the same moment lands inside
// them; never through a symbolic link, never to a file with other names
// (a hard link) and only to a regular file (a FIFO or a device in the file's
// place is refused at once, never waited on), as dos::OpenForWriting opens;
// the file is created when it is missing. A write the disk takes only in part is
// cut back to where it began, unless something else has appended since.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace dos {

// The file's last bytes before the append, for what goes before the lines.
struct FileTail {
  bool Known = false;      // false: the file could not be read
  std::string_view Bytes;  // at most the size asked for
  bool WholeFile = false;  // the bytes are all the file holds
};

// What goes before the lines, given the file's tail.
using LeadFor = std::function<std::string(const FileTail&)>;

// Appends `lead(tail) + lines` to `path`, looking at the file's last
// `tail_size` bytes. With `write_only_too`, a file the process may only
// write is appended to as well (its tail unknown). With `own_parts`, the
// path's last parts are opened as dos::OpenForWritingBelow does, none
// through a link. "" when all went to the file, or the failure: "PATH: "
// and the words of dos::WriteFailureWords or the operating system's, or
// "the disk took N of M bytes" (with " and the part written stayed" when it
// could not be cut back).
std::string AppendWholeLines(const std::string& path, std::string_view lines, std::size_t tail_size,
                             const LeadFor& lead, bool write_only_too = false, std::size_t own_parts = 0);

}  // namespace dos
