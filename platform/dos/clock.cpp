/*
 * Reads the local time and a steady count from the system, and pauses on that count, through
 * whichever clock is installed. GetDateTime and Delay both ask CurrentClock, so a replaced clock
 * governs both. Delay first runs the before-pause action, then goes round checking for a break,
 * measuring and waiting.
 */
#include "platform/dos/clock.h"

#include <poll.h>
#include <time.h>

#include <vector>

#include "platform/process/termination.h"

namespace dos {
namespace {

class RealClock : public Clock {
 public:
  DateTime Now() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    DateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    // Whole hundredths, cut down: 987654321 ns gives 98, so the range is 0 to 99.
    t.hundredths = static_cast<int>(now.tv_nsec / 10000000);
    return t;
  }

  std::int64_t SteadyMs() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }

  void Wait(int ms, std::span<const int> readable_fds) override {
    std::vector<pollfd> fds;
    fds.reserve(readable_fds.size());
    for (int fd : readable_fds) fds.push_back(pollfd{fd, POLLIN, 0});
    // Readability, hang-up, an error or a signal all end the wait early.
    poll(fds.data(), fds.size(), ms < 0 ? 0 : ms);
  }
};

RealClock real_clock;
Clock* installed = nullptr;
void (*before_pause)() = nullptr;

}  // namespace

Clock& CurrentClock() { return installed != nullptr ? *installed : real_clock; }

void InstallClock(Clock* clock) { installed = clock; }

DateTime GetDateTime() { return CurrentClock().Now(); }

void SetBeforePause(void (*action)()) { before_pause = action; }

void Delay(int ms) {
  if (before_pause != nullptr) before_pause();
  Clock& clock = CurrentClock();
  const std::int64_t start = clock.SteadyMs();
  for (;;) {
    if (proc::BreakPending()) return;
    // Measured anew each round, since a signal can end Wait early: with 500 asked and 120 passed,
    // the next wait is 380.
    const std::int64_t passed = clock.SteadyMs() - start;
    if (passed >= ms) return;
    clock.Wait(static_cast<int>(ms - passed), {});
  }
}

}  // namespace dos
