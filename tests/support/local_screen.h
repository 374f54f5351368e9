// The local console's bytes caught in a pipe for the life of the object.
// The pipe holds 1 MiB, so that a test may write a long display file before
// it takes what was shown.
#pragma once

#include <fcntl.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/console/console.h"
#include "platform/testing.h"
#include "tests/support/pipe.h"

class LocalScreen {
 public:
  LocalScreen() {
    if (pipe_.write_fd < 0) ADD_FAILURE() << "pipe";
    ::fcntl(pipe_.read_fd, F_SETPIPE_SZ, 1 << 20);
    console::ResetConsoleForTest(pipe_.write_fd);
  }
  ~LocalScreen() { console::ResetConsoleForTest(-1); }
  LocalScreen(const LocalScreen&) = delete;
  LocalScreen& operator=(const LocalScreen&) = delete;

  // What has reached the local screen since the last call.
  std::string Take() {
    console::Flush();
    return Arrived();
  }
  // What has reached it by itself, nobody flushing the console.
  std::string Arrived() const { return pipe_.Drain(); }

 private:
  Pipe pipe_;
};
