/*
 * Pins down the DOS clock through a replaceable fake: the date and time come from whichever clock
 * is installed, and a delay is built from that clock's waits and its steady counter. Break
 * requests are state shared with the process layer, so the break test resets them before, between
 * and after its delays. The last test runs the current clock against a real pipe.
 */
#include "platform/dos/clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/support/fake_clock.h"

namespace {

TEST(Clock, InstalledClockAnswers) {
  FakeClock fake(1992, 2, 6, 9, 5, 30);
  fake.Install();
  dos::DateTime now = dos::GetDateTime();
  EXPECT_EQ(now.year, 1992);
  EXPECT_EQ(now.month, 2);
  EXPECT_EQ(now.day, 6);
  EXPECT_EQ(now.hour, 9);
  EXPECT_EQ(now.minute, 5);
  EXPECT_EQ(now.second, 30);
  EXPECT_EQ(&dos::CurrentClock(), &fake);
  dos::InstallClock(nullptr);
  EXPECT_NE(&dos::CurrentClock(), &fake);
}

// A clock that wakes early: every wait passes only part of the time asked.
class EarlyClock : public FakeClock {
 public:
  EarlyClock() : FakeClock(2000, 1, 1, 0, 0, 0) {}
  void Wait(int ms, std::span<const int>) override {
    ++waits;
    Advance(ms > 30 ? 30 : ms);
  }
};

TEST(Clock, DelayWaitsTheWholeTimeOverEarlyWakeUps) {
  EarlyClock clock;
  clock.Install();
  dos::Delay(100);
  EXPECT_EQ(clock.SteadyMs(), 100);
  // Each wait passes at most 30 ms, so the delay asks again for what is left: 30 + 30 + 30 + 10 =
  // 100, four waits.
  EXPECT_EQ(clock.waits, 4);
  dos::Delay(0);
  EXPECT_EQ(clock.waits, 4);
}

TEST(Clock, DelayEndsAtABreak) {
  proc::ResetForTest();
  FakeClock clock(2000, 1, 1, 0, 0, 0);
  clock.Install();
  clock.on_wait = [](int) { proc::RequestBreak(); };
  dos::Delay(1000);
  EXPECT_EQ(clock.waits, 1);
  EXPECT_EQ(clock.SteadyMs(), 1000) << "the fake wait passes all it was asked";
  proc::ResetForTest();
  clock.on_wait = nullptr;
  clock.waits = 0;
  // A break already pending when the delay starts must end it before the first wait.
  proc::RequestBreak();
  dos::Delay(1000);
  EXPECT_EQ(clock.waits, 0);
  proc::ResetForTest();
}

TEST(Clock, RealWaitEndsWhenADescriptorIsReadable) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  dos::Clock& real = dos::CurrentClock();
  const int readable[] = {fds[0]};
  const std::int64_t before = real.SteadyMs();
  real.Wait(60000, readable);  // returns at once: the byte is waiting
  // Half of the 60-second timeout is the limit, so a wait that ignored the descriptor fails while
  // a slow machine still passes.
  EXPECT_LT(real.SteadyMs() - before, 30000);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
