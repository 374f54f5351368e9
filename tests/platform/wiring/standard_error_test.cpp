// A line for the sysop on standard error only where that is a channel of its
// own: not on the local screen again, not to a caller on standard I/O.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/fossil/driver.h"
#include "platform/testing.h"
#include "platform/wiring/wiring.h"

namespace {

// Standard error put on a pipe for the test, and back afterwards.
class StandardErrorOnAPipe {
 public:
  StandardErrorOnAPipe() {
    saved_ = dup(2);
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) == 0) dup2(pipe_[1], 2);
  }
  ~StandardErrorOnAPipe() {
    dup2(saved_, 2);
    close(saved_);
    close(pipe_[0]);
    close(pipe_[1]);
  }
  int WriteEnd() const { return pipe_[1]; }
  std::string Drain() {
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }

 private:
  int saved_ = -1;
  int pipe_[2] = {-1, -1};
};

TEST(StandardError, OnlyWhereItIsAChannelOfItsOwn) {
  StandardErrorOnAPipe err;
  int other[2];
  ASSERT_EQ(pipe2(other, O_CLOEXEC), 0);
  fossil::ResetDriverForTest();
  fossil::BindPortForTest(0, "none");
  fossil::BindPortForTest(1, "stdio");

  console::ResetConsoleForTest(other[1]);  // the sysop's screen is elsewhere
  wiring::ToStandardError("to the sysop", 0);
  EXPECT_EQ(err.Drain(), "to the sysop\n");
  wiring::ToStandardError("the caller would see this", 1);
  EXPECT_EQ(err.Drain(), "");

  console::ResetConsoleForTest(err.WriteEnd());  // standard error is the screen
  wiring::ToStandardError("shown twice", 0);
  EXPECT_EQ(err.Drain(), "");

  console::ResetConsoleForTest();
  fossil::ResetDriverForTest();
  close(other[0]);
  close(other[1]);
}

}  // namespace
