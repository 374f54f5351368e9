/*
 * Names a user's message file and appends text to it with one write, undoing a short write when
 * the file's size shows that nothing else was added.
 */
#include "app/notify/synchronet_telegram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string TelegramFile(std::string_view data_dir, std::uint32_t user) {
  std::string file(data_dir);
  if (!file.empty() && file.back() != '/') file += '/';
  char name[24];
  // Four digits is a minimum width: user 1 gives 0001.msg and user 12345 gives 12345.msg.
  std::snprintf(name, sizeof name, "msgs/%04u.msg", static_cast<unsigned>(user));
  return file + name;
}

std::string AppendTelegram(const std::string& file, std::string_view text) {
  // Without O_NONBLOCK, opening a FIFO that has no reader would wait here; with it the open fails
  // at once.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return file + ": " + std::strerror(errno);
  std::string failure;
  struct stat before {};
  if (::fstat(fd, &before) != 0) {
    failure = file + ": " + std::strerror(errno);
  } else if (!S_ISREG(before.st_mode)) {
    failure = file + ": not a regular file";
  } else {
    ssize_t written;
    // A write that fails with EINTR has written nothing, so repeating it cannot double the text.
    do {
      written = ::write(fd, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
      failure = file + ": " + std::strerror(errno);
    } else if (static_cast<std::size_t>(written) != text.size()) {
      failure = file + ": the disk took " + std::to_string(written) + " of " + std::to_string(text.size()) + " bytes";
      struct stat after {};
      // If 30 of 50 bytes went into a file of 100, a size of 130 means the tail is this message's
      // own and the file is cut back to 100. Another size means other text came in, and nothing is
      // cut.
      if (::fstat(fd, &after) == 0 && after.st_size == before.st_size + written) {
        if (::ftruncate(fd, before.st_size) != 0) failure += " and the part written stayed";
      }
    }
  }
  ::close(fd);
  return failure;
}
