// Files a process holds while it runs: a semaphore such as the door's in-use
// file, created whole and kept under an exclusive advisory lock (flock) on
// its open file for as long as the process runs. The kernel drops the lock
// when the process ends in any way, SIGKILL and a crash included, so a file
// whose lock can be had has no live holder: another run may then remove it.
//
// The lock is taken on the file under its hidden temporary name, before the
// file is linked into place, so the name never leads to an unlocked file of a
// live holder. A run that removes a stale file checks, with the lock in hand,
// that the name still leads to the file it locked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dos {

// Creates a file that must not exist yet with its whole content at once and
// holds it: 0, 80 when the file exists already, or the DOS error. One file
// is held at a time.
int TryCreateHeld(std::string_view dos_name, std::string_view content);

// Deletes the held file, when the path it was linked under still leads to
// that very file (device and inode; a file of the name in another case, or
// one put in its place, is left), and drops the lock. 0 when the file is gone already, otherwise the DOS error of the
// deletion (the lock is dropped all the same). Without a file created by
// TryCreateHeld the file of that name is erased (Int 21h function 41h).
int TryReleaseHeld(std::string_view dos_name);

enum class FoundFile {
  Held,      // its holder still runs (or it cannot be looked at): leave it
  Foreign,   // no holder, but not a file of ours: a sysop's own notice
  Removed,   // no holder and our content: removed
  Changed,   // the name led elsewhere meanwhile (or nowhere): look again
  NotAFile,  // a link, a FIFO, a device: never followed, read or removed
};

// Looks at a file found in place: when its lock can be had and `is_ours`
// says its content is what this program writes, the stale file is removed.
// A file that stays (Held, Foreign) gives `content` what it held, read from
// the same open as the look, up to 64 KiB (nothing when it could not be
// opened): what is shown and read of it later is what was decided on, even
// if its holder removes it meanwhile.
FoundFile TryRemoveStale(std::string_view dos_name, bool (*is_ours)(std::string_view content),
                         std::optional<std::string>* content = nullptr);

}  // namespace dos
