// The signals the door acts on wake its waits through the wake pipe, also
// when they come before the wait begins.
#include "platform/process/signal_wake.h"

#include <poll.h>

#include <csignal>

#include <gtest/gtest.h>

#include "platform/process/termination.h"
#include "platform/testing.h"

namespace {

bool WakeWaiting() {
  // The timeout of 0 makes this a look, not a wait, and poll takes nothing from the descriptor, so
  // asking twice gives the same answer.
  pollfd p{proc::SignalWakeDescriptor(), POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

class SignalWake : public ::testing::Test {
 protected:
  void SetUp() override {
    proc::ResetForTest();
    proc::TakeSignalWakes();
  }
  void TearDown() override {
    // Wakes left over by a test would make the next one find its descriptor readable.
    proc::TakeSignalWakes();
    proc::ResetForTest();
  }
};

TEST_F(SignalWake, TheDescriptorIsThereFromTheStart) {
  ASSERT_GE(proc::SignalWakeDescriptor(), 0);
  EXPECT_FALSE(WakeWaiting());
}

TEST_F(SignalWake, ABreakAHangUpAndAResizeWakeUntilTaken) {
  proc::WakeOnResize();
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) {
    // raise returns only after the handler has run, so a poll that does not wait is enough here.
    std::raise(signal_number);
    EXPECT_TRUE(WakeWaiting()) << signal_number;
    proc::TakeSignalWakes();
    EXPECT_FALSE(WakeWaiting()) << signal_number;
    proc::ResetForTest();
  }
}

TEST_F(SignalWake, ManySignalsNeverBlockTheHandler) {
  proc::WakeOnResize();
  // Nothing is read during the loop, and 100000 is more than the 65536 bytes a Linux pipe holds by
  // default.
  for (int i = 0; i < 100000; ++i) std::raise(SIGWINCH);
  EXPECT_TRUE(WakeWaiting());
  proc::TakeSignalWakes();
  EXPECT_FALSE(WakeWaiting());
}

}  // namespace
