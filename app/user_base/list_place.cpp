#include "app/user_base/list_place.h"

#include <sys/stat.h>

#include "app/user_base/wwiv_base.h"

std::string RefusedListPlace(std::string_view name, const std::string& list, const ListOrigin& origin) {
  const std::string refused = ": " + std::string(origin.Command) + " does not replace it";
  struct stat mine {};
  struct stat theirs {};
  if (!origin.Path.empty() && stat(list.c_str(), &mine) == 0 && stat(origin.Path.c_str(), &theirs) == 0 &&
      mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino)
    return std::string(name) + " is the " + std::string(origin.What) + " the list is made from" + refused;
  if (IsWwivUserListFile(list)) return std::string(name) + " is WWIV's user base (1024-byte records)" + refused;
  return "";
}
