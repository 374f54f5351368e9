// Where the board leaves the drop files. Boards on Linux write them into a
// directory of each node (or of each call) while all nodes share the door's
// directory, where the door keeps its configuration and its in-use
// semaphore. Two settings tell the door where to look:
//   QU_DROPDIR=DIR    the directory of DORINFO1.DEF, DOOR.SYS and
//                     EXITINFO.BBS, when the door names none itself
//   QU_DROPFILE=PATH  the drop file itself, under the board's name for it:
//                     read as DOOR32.SYS or DOOR.SYS when it is named
//                     so (in any case), as DORINFO otherwise
// Both take Linux or DOS names, relative to the working directory. Unset,
// the drop files are read from the node directory Synchronet names to every
// program (SBBSNODE) when the drop file is there, else from the working
// directory.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "kit/common/fixed_text.h"
#include "platform/dos/text_file.h"

// The directory to read drop files from: `path_param` when the door gives
// one, QU_DROPDIR otherwise; empty for the working directory. A QU_DROPDIR
// longer than the drop directory the session keeps (DropDirectoryMost) is
// named in the door log with that limit, and the door ends with exit code 6.
std::string DropDirectory(std::string_view path_param);
constexpr std::size_t DropDirectoryMost = 254;
// With neither QU_DROPDIR nor QU_DROPFILE: SBBSNODE when the drop file
// `name` is there, empty otherwise (the working directory).
std::string BoardNodeDirectory(std::string_view name);
// The drop file QU_DROPFILE names, whole, however long; empty when it is
// not set.
std::string GivenDropFile();
// Whether a drop file's name (its last component) is `name`, in any case.
bool IsNamed(std::string_view path, std::string_view name);
// Whether a drop file's name (its last component) is DOOR.SYS.
bool IsDoorSysName(std::string_view path);
// The directory part of a name, up to and including its last separator;
// empty for a name without one.
std::string DirectoryPart(std::string_view path);
// A drop file that is not there: the door log says so ("Could not find")
// and the door ends with `exit_code`.
void EndUnlessFound(std::string_view name, int exit_code);
// Opens a drop file that was found for reading. One that is no regular
// file (a FIFO, a device), one that is empty and one that is no text (00h
// bytes in its first block) are not read: the door log says why and the
// door ends with `exit_code`, as for a missing one.
void OpenDropFile(dos::TextFile& file, std::string_view name, int exit_code);
// Says why the given drop file cannot be read, when it cannot; `exit_code`
// is the code the door then ends with when the file is missing.
void CheckGivenDropFile(std::string_view path, int exit_code);
// Lines `first` to `last` of an open drop file into lines[first] to
// lines[last]. Missing lines read as empty texts. A line that has no end
// within a mebibyte is no drop file's: the door log says so and the door
// ends with `exit_code`.
void ReadDropLines(dos::TextFile& file, std::span<Text255> lines, std::size_t first, std::size_t last, int exit_code);
