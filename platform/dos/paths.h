// DOS names on the Linux file system.
//
// Backslash and slash both separate. A name may begin with a drive letter
// and a colon: drive X maps to the directory named by the environment
// variable QU_DRIVE_X (for example QU_DRIVE_C=/srv/bbs). When no QU_DRIVE_x
// variable is set at all, drive C is the root directory "/" and it is the
// only drive; otherwise the drives set are the only ones that exist. Each
// component matches without regard to the case of A-Z, as under DOS; a new
// name keeps the case it was given unless an entry differing only in case
// exists already.
#pragma once

#include <string>
#include <string_view>

namespace dos {

struct HostPath {
  int error = 0;        // 0, or the DOS error: 3 path not found, 15 bad drive
  std::string path;     // the Linux path, existing components in their real case
  bool exists = false;  // the last component names an existing entry
  int drive = 0;        // the drive the name is on: 0 = A, 2 = C
};

// Resolves a DOS name to a Linux path. The last component need not exist.
HostPath Resolve(std::string_view dos_name);

// Current drive: 0 = A, 2 = C. Function 19h / 0Eh.
int GetDrive();
// Selects a drive; returns 0 or 15 when the drive does not exist.
int SetDrive(int drive);
bool DriveExists(int drive);
// The current directory of a drive (0 = current, 1 = A, ...), as DOS gives
// it: without drive and without leading backslash ("BBS\FILES"). Function 47h.
int GetCurrentDir(int drive, std::string& out);
// Function 3Bh.
int ChangeDir(std::string_view dos_name);
// Whether the name is an existing directory this process may make current
// (search permission for the user the door runs as), tested without
// changing the current directory.
bool MayEnterDirectory(std::string_view dos_name);

// Why a name is not a directory that may be entered (`directory`) or not
// a file that may be read: the operating system's words ("No such file or
// directory", "Permission denied", ...), or NotARegularFile for a FIFO, a
// device or a socket in a file's place; empty when it is one.
std::string WhyNotFound(std::string_view dos_name, bool directory);
constexpr std::string_view NotARegularFile = "not a regular file";
// Whether the name leads to an entry that is no regular file of its own: a
// symbolic link (wherever it leads), a FIFO, a device, a socket, a
// directory.
bool NamesNoPlainFile(std::string_view dos_name);

// Settings are read once; tests that change QU_DRIVE_x call this.
void ReloadDriveMap();

}  // namespace dos
