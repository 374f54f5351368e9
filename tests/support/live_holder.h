// The door running on another node, as the in-use file's holder: an
// exclusive advisory lock on the file for as long as the object lives, as a
// live door keeps on the in-use file it created.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

class LiveHolder {
 public:
  // An empty path holds nothing.
  explicit LiveHolder(const std::string& path) : fd_(path.empty() ? -1 : open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~LiveHolder() {
    if (fd_ >= 0) close(fd_);
  }
  LiveHolder(const LiveHolder&) = delete;
  LiveHolder& operator=(const LiveHolder&) = delete;

  bool Holds() const { return fd_ >= 0; }

 private:
  int fd_;
};
