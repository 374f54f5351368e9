#include "platform/dos/find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/ascii.h"
#include "platform/dos/errors.h"
#include "platform/dos/paths.h"

namespace dos {
namespace {

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// One part of a name against one part of a pattern: * takes any run of
// characters, ? one character, and ? also stands for nothing at the end.
// The pattern positions the name may have reached are followed together,
// one character of the name at a time, so a name is read once however many
// stars the pattern holds.
bool MatchPart(std::string_view given, std::string_view name) {
  // A run of stars takes what one star takes.
  std::string collapsed;
  for (const char c : given) {
    if (c != '*' || collapsed.empty() || collapsed.back() != '*') collapsed += c;
  }
  const std::string_view pattern = collapsed;
  std::vector<char> at(pattern.size() + 1, 0);
  std::vector<char> next(pattern.size() + 1, 0);
  // A star may also take nothing: reaching it reaches what follows it.
  auto close_over_stars = [&pattern](std::vector<char>& states) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (states[i] && pattern[i] == '*') states[i + 1] = 1;
    }
  };
  at[0] = 1;
  close_over_stars(at);
  for (const char c : name) {
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (!at[i]) continue;
      const char p = pattern[i];
      if (p == '*') {
        next[i] = 1;
        any = true;
      } else if (p == '?' || UpCase(p) == UpCase(c)) {
        next[i + 1] = 1;
        any = true;
      }
    }
    if (!any) return false;
    close_over_stars(next);
    at.swap(next);
  }
  // At the end of the name, what is left of the pattern may be only ? and *.
  for (std::size_t i = 0; i <= pattern.size(); ++i) {
    if (at[i] && pattern.substr(i).find_first_not_of("?*") == std::string_view::npos) return true;
  }
  return false;
}

std::uint8_t AttributesOf(const std::string& name, const struct stat& st) {
  std::uint8_t attributes = 0;
  if (S_ISDIR(st.st_mode)) {
    attributes |= AttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attributes |= AttrArchive;
  } else {
    attributes |= AttrSystem;  // devices, fifos, sockets
  }
  if (!name.empty() && name[0] == '.') attributes |= AttrHidden;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= AttrReadOnly;
  return attributes;
}

// Hidden, system and directory entries are found only when the mask asks.
bool MaskAllows(std::uint8_t attributes, std::uint8_t mask) {
  constexpr std::uint8_t Special = AttrHidden | AttrSystem | AttrDirectory;
  return (attributes & Special & ~mask) == 0;
}

bool StatEntry(const std::string& path, struct stat& st) {
  return stat(path.c_str(), &st) == 0 || lstat(path.c_str(), &st) == 0;
}

bool Describe(const std::string& dir, const std::string& name, std::uint8_t mask, FoundEntry& out) {
  struct stat st {};
  const std::string path = (!dir.empty() && dir.back() == '/') ? dir + name : dir + "/" + name;
  if (!StatEntry(path, st)) return false;
  const std::uint8_t attributes = AttributesOf(name, st);
  if (!MaskAllows(attributes, mask)) return false;
  out.name = name;
  out.attributes = attributes;
  out.size =
      S_ISREG(st.st_mode)
          ? static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), UINT32_MAX))
          : 0;
  return true;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  const std::size_t pattern_dot = pattern.rfind('.');
  if (pattern_dot == std::string_view::npos) return MatchPart(pattern, name);
  // With a dot the base and the extension match apart, so BASE.* and *.*
  // also find a name without extension.
  const std::size_t name_dot = name.rfind('.');
  std::string_view name_base = name_dot == std::string_view::npos ? name : name.substr(0, name_dot);
  std::string_view name_ext = name_dot == std::string_view::npos ? std::string_view() : name.substr(name_dot + 1);
  if (MatchPart(pattern.substr(0, pattern_dot), name_base) && MatchPart(pattern.substr(pattern_dot + 1), name_ext)) {
    return true;
  }
  return MatchPart(pattern, name);
}

int FindFirst(std::string_view dos_pattern, std::uint8_t mask, FoundEntry& out) {
  std::string pattern(dos_pattern);
  // The directory part keeps its drive and separators; the last part is
  // what is searched for.
  std::size_t cut = pattern.find_last_of("\\/");
  std::size_t start = cut == std::string::npos ? 0 : cut + 1;
  if (cut == std::string::npos && pattern.size() >= 2 && pattern[1] == ':') start = 2;
  const std::string directory = pattern.substr(0, start);
  const std::string last = pattern.substr(start);
  if (last.empty() || last == "." || last == "..") return FileNotFound;

  HostPath dir = Resolve(directory);
  if (dir.error != 0) return PathNotFound;
  struct stat st {};
  if (!dir.exists || stat(dir.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return PathNotFound;

  if (!HasWildcards(last)) {
    HostPath entry = Resolve(pattern);
    if (entry.error != 0) return PathNotFound;
    if (!entry.exists) return FileNotFound;
    const std::size_t slash = entry.path.rfind('/');
    const std::string real = entry.path.substr(slash + 1);
    return Describe(dir.path, real, mask, out) ? NoError : FileNotFound;
  }

  DIR* handle = opendir(dir.path.c_str());
  if (handle == nullptr) return PathNotFound;
  std::vector<std::string> names;
  while (dirent* entry = readdir(handle)) {
    std::string name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (WildcardMatch(last, name)) names.push_back(std::move(name));
  }
  closedir(handle);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (Describe(dir.path, name, mask, out)) return NoError;
  }
  return NoMoreFiles;
}

}  // namespace dos
