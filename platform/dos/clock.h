// The clock: local date and time, pauses and waits. Everything time-driven
// in the door asks this clock, so tests install a fake one and never sleep.
#pragma once

#include <cstdint>
#include <span>

namespace dos {

struct DateTime {
  int year = 1980;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;     // 0-23
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
  // Milliseconds on a steady count, for measuring waits.
  virtual std::int64_t SteadyMs() = 0;
  // Gives the processor up for at most `ms` milliseconds, or until one of
  // the descriptors can be read (or reports hang-up or an error), or a
  // signal arrives.
  virtual void Wait(int ms, std::span<const int> readable_fds) = 0;
};

// The clock in use: the real one unless a test installed another.
Clock& CurrentClock();
// Installs a clock (nullptr puts the real one back). Not owned.
void InstallClock(Clock* clock);

// Int 21h function 2Ah/2Ch: the local date and time.
DateTime GetDateTime();
// The pause in milliseconds. It ends early at a break.
void Delay(int ms);
// What every pause does first (the platform's wiring puts what was written
// on the sysop's screen); nothing until it is set.
void SetBeforePause(void (*action)());

}  // namespace dos
