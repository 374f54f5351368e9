#include "app/user_base/host_path.h"

#include "platform/dos/errors.h"
#include "platform/dos/paths.h"

bool HostPathOf(std::string_view name, std::string& path, std::string& reason) {
  // A Linux path from the root is taken as it is, whatever drives are set.
  if (!name.empty() && name.front() == '/') {
    path = std::string(name);
    return true;
  }
  const dos::HostPath host = dos::Resolve(name);
  if (host.error != 0) {
    reason = "cannot find " + std::string(name) +
             (host.error == dos::InvalidDrive ? ": no such drive" : ": no such directory");
    return false;
  }
  path = host.path;
  return true;
}
