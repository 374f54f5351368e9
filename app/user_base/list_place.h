// Where the user-list tool may not write a user.lst it makes (`make` from a
// text source, `import` from a board's base): over the file the list is
// made from, by any of its names, nor over WWIV's base, whose name is
// user.lst too (a list made in WWIV's data directory would take the place
// of the board's users).
#pragma once

#include <string>
#include <string_view>

// What the list is made from, as a refusal names it.
struct ListOrigin {
  std::string Path;          // its Linux path ("" when it names no file)
  std::string_view What;     // "user base", "source"
  std::string_view Command;  // "the import", "make"
};

// Why no list may be written at the Linux path `list` (`name` as the sysop
// gave it): "user.lst is WWIV's user base (1024-byte records): the import
// does not replace it". Empty when a list may be written there.
std::string RefusedListPlace(std::string_view name, const std::string& list, const ListOrigin& origin);
