// A clock for tests: time stands still until a wait or a test moves it. A
// wait on descriptors of which one can be read ends at once, as a real one
// does, without moving the time.
#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/dos/clock.h"

class FakeClock : public dos::Clock {
 public:
  FakeClock(int year, int month, int day, int hour, int minute, int second) {
    Set(year, month, day, hour, minute, second);
  }
  ~FakeClock() override { dos::InstallClock(nullptr); }

  void Install() { dos::InstallClock(this); }

  void Set(int year, int month, int day, int hour, int minute, int second) {
    base_ = dos::DateTime{year, month, day, hour, minute, second, 0};
    elapsed_ms_ = 0;
  }
  void Advance(std::int64_t ms) { elapsed_ms_ += ms; }

  dos::DateTime Now() override {
    dos::DateTime t = base_;
    std::int64_t total = ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + elapsed_ms_;
    std::int64_t days = total / 86400000;
    total %= 86400000;
    t.day += static_cast<int>(days);  // tests stay within one month
    t.hour = static_cast<int>(total / 3600000);
    t.minute = static_cast<int>(total / 60000 % 60);
    t.second = static_cast<int>(total / 1000 % 60);
    t.hundredths = static_cast<int>(total / 10 % 100);
    return t;
  }
  std::int64_t SteadyMs() override { return elapsed_ms_; }
  void Wait(int ms, std::span<const int> fds) override {
    ++waits;
    if (on_wait) on_wait(ms);
    if (AnyReadable(fds)) return;
    Advance(ms);
  }

  // Called at every wait before the time moves on (to type a key, say).
  std::function<void(int)> on_wait;
  int waits = 0;

 private:
  static bool AnyReadable(std::span<const int> fds) {
    std::vector<pollfd> polled;
    for (int fd : fds) polled.push_back(pollfd{fd, POLLIN, 0});
    return !polled.empty() && ::poll(polled.data(), polled.size(), 0) > 0;
  }

  dos::DateTime base_;
  std::int64_t elapsed_ms_ = 0;
};
