/*
 * Resolves a base's name to a Linux path and opens it for sequential reading. Failures come back
 * as a reason worded with the name the caller gave, not the resolved path.
 */
#include "app/user_base/host_path.h"

#include "platform/dos/errors.h"
#include "platform/dos/open_retrying.h"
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

std::unique_ptr<dos::SequentialFile> OpenBaseFile(std::string_view name, std::string& reason) {
  std::string host;
  // The reason is already set by the failed resolution and is passed on as it is.
  if (!HostPathOf(name, host, reason)) return nullptr;
  auto file = std::make_unique<dos::SequentialFile>();
  if (const int err = file->Open(host); err != 0) {
    // The words are made from the Linux path, since that is what was opened.
    reason = "cannot open " + std::string(name) + ": " + dos::OpenFailureWords(host, err);
    return nullptr;
  }
  return file;
}
