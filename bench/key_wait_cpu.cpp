// The processor time a door takes while it waits at a key prompt with
// nothing arriving: a local session, no console, the real clock, one
// GetKey for a minute (or the seconds given on the command line).
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "kit/session/session_state.h"
#include "kit/terminal/fossil_port.h"
#include "kit/terminal/input.h"
#include "platform/dos/clock.h"
#include "platform/process/termination.h"
#include "platform/wiring/wiring.h"

namespace {

long clock_reads = 0;  // watches run
long clock_waits = 0;  // passes that gave the processor up

// The real clock; reading it after the measured span ends the wait.
class SpanClock : public dos::Clock {
 public:
  SpanClock(dos::Clock& real, std::int64_t span_ms) : real_(real), end_ms_(real.SteadyMs() + span_ms) {}

  dos::DateTime Now() override {
    ++clock_reads;
    if (real_.SteadyMs() >= end_ms_) proc::EndProcess(0);
    return real_.Now();
  }
  std::int64_t SteadyMs() override { return real_.SteadyMs(); }
  void Wait(int ms, std::span<const int> readable_fds) override {
    ++clock_waits;
    real_.Wait(ms, readable_fds);
  }

 private:
  dos::Clock& real_;
  std::int64_t end_ms_;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

int seconds = 60;

void WaitAtThePrompt() {
  wiring::Start();
  SetSessionDefaults();
  Session.LocalMode = true;
  Session.MinutesLeft = 60;
  InitFossil();

  SpanClock clock(dos::CurrentClock(), static_cast<std::int64_t>(seconds) * 1000);
  dos::InstallClock(&clock);
  try {
    GetKey();
  } catch (const proc::ProcessEnd&) {
    dos::InstallClock(nullptr);
    throw;
  }
  dos::InstallClock(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) seconds = std::atoi(argv[1]);
  setenv("QU_CONSOLE", "none", 1);

  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const std::int64_t start_ms = dos::CurrentClock().SteadyMs();
  const int code = proc::RunProgram(WaitAtThePrompt);
  const std::int64_t wall_ms = dos::CurrentClock().SteadyMs() - start_ms;
  rusage after{};
  getrusage(RUSAGE_SELF, &after);

  const double user = Seconds(after.ru_utime) - Seconds(before.ru_utime);
  const double system = Seconds(after.ru_stime) - Seconds(before.ru_stime);
  const double wall = static_cast<double>(wall_ms) / 1000.0;
  std::printf("key wait: %.1f s wall, %.3f s user + %.3f s system = %.4f%% of one core\n", wall, user, system,
              wall > 0 ? (user + system) * 100.0 / wall : 0.0);
  std::printf("%ld clock reads, %ld waits, exit code %d\n", clock_reads, clock_waits, code);
  return 0;
}
