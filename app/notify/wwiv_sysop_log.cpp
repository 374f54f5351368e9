#include "app/notify/wwiv_sysop_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos/open_retrying.h"

namespace {

constexpr int MostNode = 999;

}  // namespace

std::string WwivSysopLogFile(std::string_view gfiles_dir, std::string_view node) {
  if (node.empty() || node.size() > 3) return std::string();
  int number = 0;
  for (char c : node) {
    if (c < '0' || c > '9') return std::string();
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > MostNode) return std::string();
  std::string file(gfiles_dir);
  if (!file.empty() && file.back() != '/') file += '/';
  char name[16];
  std::snprintf(name, sizeof name, "inst-%03d.log", number);
  return file + name;
}

std::string AppendWwivSysopLog(const std::string& file, std::string_view text) {
  const int fd = dos::OpenForWriting(file, O_RDWR | O_APPEND | O_CREAT);
  if (fd < 0) return file + ": " + dos::WriteFailureWords(file, errno);
  std::string failure;
  struct stat before {};
  if (::fstat(fd, &before) != 0) {
    failure = file + ": " + std::strerror(errno);
  } else if (!S_ISREG(before.st_mode)) {
    failure = file + ": not a regular file";
  } else {
    std::string lines;
    char last = '\n';
    if (before.st_size > 0 && ::pread(fd, &last, 1, before.st_size - 1) == 1 && last != '\n') lines = "\r\n";
    lines += text;
    ssize_t written;
    do {
      written = ::write(fd, lines.data(), lines.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
      failure = file + ": " + std::strerror(errno);
    } else if (static_cast<std::size_t>(written) != lines.size()) {
      failure = file + ": the disk took " + std::to_string(written) + " of " + std::to_string(lines.size()) + " bytes";
      struct stat after {};
      if (::fstat(fd, &after) == 0 && after.st_size == before.st_size + written) {
        if (::ftruncate(fd, before.st_size) != 0) failure += " and the part written stayed";
      }
    }
  }
  ::close(fd);
  return failure;
}
