/*
 * Translates DOS names with drive letters, backslashes and caseless spelling into Linux paths, and
 * keeps the DOS notion of a current drive and directory. A single drive map, loaded on first use
 * from the QU_DRIVE_ settings, is shared by all functions here. ResolveParts does the translation:
 * it picks the drive, takes a starting directory from DriveBase and matches each component against
 * the disk. The current drive's directory is the process's real working directory, while the other
 * drives only remember theirs, so SetDrive and ChangeDir must keep chdir and the map in step.
 */
#include "platform/dos/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/ascii.h"
#include "platform/dos/errors.h"
#include "platform/dos/settings.h"

namespace dos {
namespace {

constexpr int DriveCount = 26;

// Paths are built from `root`, but the working directory is compared with `canonical`, because
// getcwd returns a path with links resolved.
struct Drive {
  bool exists = false;
  std::string root;                  // the mapped directory, no trailing slash but "/"
  std::string canonical;             // the same, with links resolved
  // Counts only while another drive is current; for the current drive DriveBase asks the system
  // instead.
  std::vector<std::string> current;  // current directory below the root
};

struct DriveMap {
  bool loaded = false;
  std::array<Drive, DriveCount> drives;
  // An index from 0 for A, so 2 is C.
  int current = 2;
};

DriveMap& Map();

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The size test keeps "/" itself from being trimmed to nothing.
std::string TrimRoot(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// The check for a trailing slash keeps root "/" with parts "a", "b" at "/a/b" instead of "//a/b".
std::string Join(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  for (const std::string& part : parts) {
    if (path.empty() || path.back() != '/') path += '/';
    path += part;
  }
  return path;
}

std::string Child(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Empty pieces are dropped, so "/a//b/" gives "a" and "b".
std::vector<std::string> SplitHost(std::string_view rest) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : rest) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string CurrentWorkingDir() {
  std::vector<char> buffer(PATH_MAX);
  // An empty result marks failure, for instance when the working directory was deleted; DriveBase
  // then falls back to ".".
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return std::string();
  return std::string(buffer.data());
}

// The part of `path` below `root`, when `path` lies within it.
bool Below(const std::string& root, const std::string& path, std::vector<std::string>& parts) {
  // The root directory needs its own case: the general test below wants a slash right after the
  // prefix, which "/bbs" does not have after "/".
  if (root == "/") {
    parts = SplitHost(path);
    return !path.empty() && path[0] == '/';
  }
  if (path == root) {
    parts.clear();
    return true;
  }
  // The slash after the prefix matters: "/bbs2/x" begins with "/bbs" but does not lie below it.
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/') {
    parts = SplitHost(std::string_view(path).substr(root.size()));
    return true;
  }
  return false;
}

void LoadDrives(DriveMap& map) {
  // Set before the work, so that a call of Map() during loading would not start a second load.
  map.loaded = true;
  bool any = false;
  for (int d = 0; d < DriveCount; ++d) {
    Drive& drive = map.drives[d];
    // A reload starts each drive afresh, which also forgets its remembered directory.
    drive = Drive{};
    std::string variable = "QU_DRIVE_";
    variable += static_cast<char>('A' + d);
    const std::string_view value = SettingValue(variable.c_str());
    if (value.empty()) continue;
    drive.exists = true;
    drive.root = TrimRoot(std::string(value));
    any = true;
  }
  // Without any drive setting there is just C, standing for the whole file system.
  if (!any) {
    map.drives[2].exists = true;
    map.drives[2].root = "/";
  }
  for (int d = 0; d < DriveCount; ++d) {
    Drive& drive = map.drives[d];
    if (!drive.exists) continue;
    char* real = realpath(drive.root.c_str(), nullptr);
    struct stat st {};
    // Only drives that come from settings are reported. When realpath fails, the tests after it
    // are skipped, so errno below is still its error.
    if (any && (real == nullptr || stat(real, &st) != 0 || !S_ISDIR(st.st_mode))) {
      // The drive stays where the setting says; every name on it fails
      // as on a drive without the directory.
      const int err = real == nullptr ? errno : ENOTDIR;
      std::string variable = "QU_DRIVE_";
      variable += static_cast<char>('A' + d);
      ReportSettingProblem(
          variable, drive.root,
          ErrnoWords(err) + "; names on drive " + std::string(1, static_cast<char>('A' + d)) + ": are not found");
    }
    drive.canonical = real != nullptr ? TrimRoot(real) : drive.root;
    std::free(real);
  }
  // The current drive is the one whose directory holds the working
  // directory most closely; without one, C or the first drive there is.
  const std::string cwd = CurrentWorkingDir();
  int best = -1;
  std::size_t best_length = 0;
  for (int d = 0; d < DriveCount; ++d) {
    const Drive& drive = map.drives[d];
    std::vector<std::string> parts;
    if (!drive.exists || !Below(drive.canonical, cwd, parts)) continue;
    // With C at "/" and D at "/bbs", a working directory of "/bbs/msgs" lies in both; D wins with
    // length 4 against 1. On equal lengths the lower letter stays.
    if (best < 0 || drive.canonical.size() > best_length) {
      best = d;
      best_length = drive.canonical.size();
    }
  }
  if (best < 0) {
    // The search upward from A ends because at least one drive exists by now: one from the
    // settings or the default C.
    best = map.drives[2].exists ? 2 : 0;
    while (!map.drives[best].exists) ++best;
  }
  map.current = best;
}

DriveMap& Map() {
  static DriveMap map;
  if (!map.loaded) LoadDrives(map);
  return map;
}

// Where relative names on a drive start: its root and the directories below.
void DriveBase(int d, std::string& root, std::vector<std::string>& parts) {
  DriveMap& map = Map();
  const Drive& drive = map.drives[d];
  // The process has only one working directory, and it belongs to the current drive; another drive
  // supplies the directory it remembers.
  if (d != map.current) {
    root = drive.root;
    parts = drive.current;
    return;
  }
  const std::string cwd = CurrentWorkingDir();
  if (cwd.empty()) {
    root = ".";
    parts.clear();
  } else if (Below(drive.canonical, cwd, parts)) {
    // The match is made on the canonical path, but the base handed out is the root as configured,
    // which GetCurrentDir relies on to recognise a directory inside the drive.
    root = drive.root;
  } else {
    // Working directory outside the drive: it serves as the base itself.
    root = cwd;
    parts.clear();
  }
}

// The real name of `name` in `dir`: the exact name first, then the first
// entry in name order that differs from it only in case.
bool FindComponent(const std::string& dir, const std::string& name, std::string& real) {
  struct stat st {};
  // lstat looks at the entry itself, so a link whose target is missing still counts as an existing
  // name.
  if (lstat(Child(dir, name).c_str(), &st) == 0) {
    real = name;
    return true;
  }
  DIR* handle = opendir(dir.c_str());
  if (handle == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(handle)) {
    std::string_view candidate(entry->d_name);
    if (candidate == "." || candidate == "..") continue;
    if (!SameIgnoringCase(candidate, name)) continue;
    // readdir gives no fixed order, so the smallest name in byte order is kept. For "readme" with
    // "Readme" and "README" on disk the result is "README", as "E" sorts before "e".
    if (!found || candidate < std::string_view(real)) real = std::string(candidate);
    found = true;
  }
  closedir(handle);
  return found;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct Resolution {
  int error = 0;
  int drive = 0;
  std::string root;
  std::vector<std::string> parts;
  bool exists = false;
  std::string path;
};

// With D mapped to "/dos", "D:\games\..\SAVE.DAT" starts at "/dos", goes into games and back out,
// then looks for SAVE.DAT. If the disk holds "save.dat", the path is "/dos/save.dat" and exists is
// true; without a match it is "/dos/SAVE.DAT" and exists is false. A name without a leading
// separator, "D:SAVE.DAT" too, starts from the drive's current directory.
Resolution ResolveParts(std::string_view name) {
  DriveMap& map = Map();
  Resolution r;
  r.drive = map.current;
  if (name.size() >= 2 && name[1] == ':') {
    char letter = UpCase(name[0]);
    if (letter < 'A' || letter > 'Z') {
      r.error = InvalidDrive;
      return r;
    }
    r.drive = letter - 'A';
    name.remove_prefix(2);
  }
  if (!map.drives[r.drive].exists) {
    r.error = InvalidDrive;
    return r;
  }
  if (!name.empty() && IsSeparator(name[0])) {
    r.root = map.drives[r.drive].root;
  } else {
    DriveBase(r.drive, r.root, r.parts);
  }
  std::vector<std::string> components;
  std::string part;
  for (char c : name) {
    if (IsSeparator(c)) {
      if (!part.empty()) components.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) components.push_back(part);

  r.exists = true;  // the directory reached so far exists
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string& component = components[i];
    const bool last = i + 1 == components.size();
    if (component == ".") continue;
    if (component == "..") {
      if (!r.parts.empty()) r.parts.pop_back();  // never above the root
      continue;
    }
    const std::string dir = Join(r.root, r.parts);
    std::string real;
    if (FindComponent(dir, component, real)) {
      r.parts.push_back(real);
      // The test follows links, so a link to a directory may stand in the middle of a name.
      if (!last && !IsDirectory(Join(r.root, r.parts))) {
        r.error = PathNotFound;
        return r;
      }
    } else if (last) {
      // A missing last component is no error: it keeps the caller's spelling, so the path can
      // serve to create the file.
      r.parts.push_back(component);
      r.exists = false;
    } else {
      r.error = PathNotFound;
      return r;
    }
  }
  r.path = Join(r.root, r.parts);
  return r;
}

}  // namespace

// On an error the path stays empty and `exists` false, so callers must look at `error` first.
HostPath Resolve(std::string_view dos_name) {
  Resolution r = ResolveParts(dos_name);
  HostPath result;
  result.error = r.error;
  result.drive = r.drive;
  if (r.error != 0) return result;
  result.path = r.path;
  result.exists = r.exists;
  return result;
}

int GetDrive() { return Map().current; }

bool DriveExists(int drive) { return drive >= 0 && drive < DriveCount && Map().drives[drive].exists; }

// The old drive's directory must be saved before chdir, since afterwards the system no longer
// knows it. If the working directory lies outside the old drive, the earlier remembered one is
// kept. The map switches only after a chdir has succeeded.
int SetDrive(int drive) {
  DriveMap& map = Map();
  if (!DriveExists(drive)) return InvalidDrive;
  if (drive == map.current) return NoError;
  Drive& old = map.drives[map.current];
  std::vector<std::string> parts;
  if (Below(old.canonical, CurrentWorkingDir(), parts)) old.current = parts;
  Drive& next = map.drives[drive];
  if (chdir(Join(next.root, next.current).c_str()) != 0) {
    // The remembered directory may be gone or closed to the process by now, so it is forgotten and
    // the drive's root is tried.
    next.current.clear();
    if (chdir(next.root.c_str()) != 0) return DriveNotReady;
  }
  map.current = drive;
  return NoError;
}

// Here 0 means the current drive and 1 means A, unlike GetDrive and SetDrive, where 0 is A. The
// result has neither drive letter nor leading backslash: "GAMES\SAVE" for a directory two levels
// down, empty at the root.
int GetCurrentDir(int drive, std::string& out) {
  DriveMap& map = Map();
  const int d = drive == 0 ? map.current : drive - 1;
  if (!DriveExists(d)) return InvalidDrive;
  std::string root;
  std::vector<std::string> parts;
  DriveBase(d, root, parts);
  out.clear();
  if (root != map.drives[d].root) return NoError;  // working directory outside the drive
  for (const std::string& part : parts) {
    if (!out.empty()) out += '\\';
    out += part;
  }
  return NoError;
}

// On the current drive this moves the process itself. On another drive only the remembered parts
// change, and they take effect when SetDrive goes there or a relative name uses that drive.
int ChangeDir(std::string_view dos_name) {
  Resolution r = ResolveParts(dos_name);
  if (r.error != 0) return r.error;
  if (!r.exists || !IsDirectory(r.path)) return PathNotFound;
  DriveMap& map = Map();
  if (r.drive == map.current) {
    if (chdir(r.path.c_str()) != 0) {
      int error = FromErrno(errno);
      // Gives the same answer as the check above for a directory that is not there.
      return error == FileNotFound ? PathNotFound : error;
    }
    return NoError;
  }
  if (r.root == map.drives[r.drive].root) map.drives[r.drive].current = r.parts;
  return NoError;
}

// stat follows links, so a link to a directory qualifies. access judges by the real user ID, not
// the effective one.
bool MayEnterDirectory(std::string_view dos_name) {
  const HostPath resolved = Resolve(dos_name);
  if (resolved.error != 0 || !resolved.exists) return false;
  struct stat st {};
  if (::stat(resolved.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return ::access(resolved.path.c_str(), X_OK) == 0;
}

// The checks run from the drive down to the permissions, and the first obstacle gives the words;
// an empty string means none was found. A directory needs search permission, a file read
// permission.
std::string WhyNotFound(std::string_view dos_name, bool directory) {
  const HostPath resolved = Resolve(dos_name);
  if (resolved.error == InvalidDrive) return "the drive does not exist";
  if (resolved.error != 0 || !resolved.exists) return ErrnoWords(ENOENT);
  struct stat st {};
  if (::stat(resolved.path.c_str(), &st) != 0) return ErrnoWords(errno);
  if (directory && !S_ISDIR(st.st_mode)) return ErrnoWords(ENOTDIR);
  if (!directory && S_ISDIR(st.st_mode)) return ErrnoWords(EISDIR);
  if (!directory && !S_ISREG(st.st_mode)) return std::string(NotARegularFile);
  if (::access(resolved.path.c_str(), directory ? X_OK : R_OK) != 0) return ErrnoWords(errno);
  return std::string();
}

// Uses lstat, so a link counts even when it leads to a regular file, and so does a directory. A
// name that does not resolve or does not exist gives false.
bool NamesNoPlainFile(std::string_view dos_name) {
  const HostPath resolved = Resolve(dos_name);
  struct stat st {};
  return resolved.error == 0 && resolved.exists && ::lstat(resolved.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// The working directory is left alone; the current drive is chosen anew from it.
void ReloadDriveMap() {
  DriveMap& map = Map();
  LoadDrives(map);
}

}  // namespace dos
