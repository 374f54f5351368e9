// Find-first (int 21h function 4Eh) with the wildcards * and ? and DOS
// attribute masks.
//
// Attributes of a Linux entry: directory (10h) for a directory; hidden (02h)
// when its name begins with "."; read-only (01h) when its owner has no write
// permission; archive (20h) for every other file. A search finds plain,
// read-only and archive files always, and hidden, system and directory
// entries only when the mask holds their bits: mask 63 finds everything,
// mask 32 only plain files. "BASE.*" matches BASE without extension as well.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

enum Attribute : std::uint8_t {
  AttrReadOnly = 0x01,
  AttrHidden = 0x02,
  AttrSystem = 0x04,
  AttrVolume = 0x08,
  AttrDirectory = 0x10,
  AttrArchive = 0x20,
};

struct FoundEntry {
  std::string name;  // as stored on disk
  std::uint8_t attributes = 0;
  std::uint32_t size = 0;
};

// Returns 0 and the first match, or 2 (no file), 3 (no path), 18 (no more).
int FindFirst(std::string_view dos_pattern, std::uint8_t mask, FoundEntry& out);

// The DOS wildcard match of one name against one pattern, without regard to
// case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace dos
