// The tool's standard output, written through a buffer of its own so that a
// failed write is seen, and the exit code once it is written.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace userlist {

// Standard output through a buffer of the tool's own, so that a write that
// fails (a pipe whose reader has gone, `> /dev/full`) is seen: the tool then
// writes no more and ends with exit 2.
class StandardOutput {
 public:
  StandardOutput& operator<<(std::string_view text) {
    if (error_ != 0) return *this;
    buffer_ += text;
    if (buffer_.size() >= FlushAt) Flush();
    return *this;
  }
  StandardOutput& operator<<(const std::string& text) { return *this << std::string_view(text); }
  StandardOutput& operator<<(const char* text) { return *this << std::string_view(text); }
  StandardOutput& operator<<(char c) { return *this << std::string_view(&c, 1); }
  template <std::integral Number>
  StandardOutput& operator<<(Number number) {
    return *this << std::string_view(std::to_string(number));
  }
  // Everything written so far handed to the system; false after a failed
  // write.
  bool Flush() {
    std::size_t done = 0;
    while (error_ == 0 && done < buffer_.size()) {
      const ssize_t n = write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EINTR) {
        error_ = errno;
      }
    }
    buffer_.clear();
    return error_ == 0;
  }
  int Error() const { return error_; }

 private:
  static constexpr std::size_t FlushAt = 64 * 1024;
  std::string buffer_;
  int error_ = 0;
};

extern StandardOutput out;

// The command's exit code, once its output is written: exit 2 when it
// could not be.
int Written(int code);

}  // namespace userlist
