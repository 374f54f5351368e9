/*
 * Tests a planned list path against two files it must not overwrite and words the refusal.
 */
#include "app/user_base/list_place.h"

#include "app/user_base/wwiv_base.h"
#include "platform/dos/temp_names.h"

std::string RefusedListPlace(std::string_view name, const std::string& list, const ListOrigin& origin) {
  const std::string refused = ": " + std::string(origin.Command) + " does not replace it";
  // Tested first, so a WWIV base that is itself the source is refused as the source.
  if (!origin.Path.empty() && dos::ReplacingFile(list).Replaces(origin.Path))
    return std::string(name) + " is the " + std::string(origin.What) + " the list is made from" + refused;
  if (IsWwivUserListFile(list)) return std::string(name) + " is WWIV's user base (1024-byte records)" + refused;
  return "";
}
