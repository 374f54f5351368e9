// The pipe through which one thread tells another that something happened.
#include <gtest/gtest.h>

#include <thread>

#include "platform/process/event_pipe.h"

namespace {

TEST(EventPipe, AnEventToldWakesTheWaitUntilItIsDrained) {
  const proc::EventPipe pipe;
  ASSERT_GE(pipe.ReadEnd(), 0);
  EXPECT_FALSE(pipe.WaitMs(0));
  std::thread([&pipe] {
    pipe.Tell();
    pipe.Tell();
  }).join();
  EXPECT_TRUE(pipe.WaitMs(0));
  pipe.Drain();
  EXPECT_FALSE(pipe.WaitMs(0)) << "both events were taken";
}

}  // namespace
