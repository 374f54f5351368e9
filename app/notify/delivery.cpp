#include "app/notify/delivery.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "app/notify/synchronet_telegram.h"
#include "app/notify/wwiv_sysop_log.h"
#include "platform/dos/clock.h"
#include "platform/process/child_runner.h"
#include "platform/process/event_pipe.h"
#include "platform/process/quiet_thread.h"
#include "platform/process/termination.h"

namespace {

// How long a cancelled target is given to report its end, and the processes
// left behind to be reaped, before the door ends.
constexpr int KillGraceMs = 500;
// The end wait looks at the break at least this often.
constexpr std::int64_t WaitSliceMs = 100;

}  // namespace

struct Delivery {
  struct Outcome {
    bool Done = false;
    std::string Line;  // for the door log; empty: nothing to tell
  };

  std::mutex Lock;
  std::vector<PreparedTarget> Targets;  // read-only once the threads run
  std::vector<Outcome> Outcomes;        // under Lock
  proc::EventPipe Done;                 // an event per finished target
  proc::EventPipe Cancel;               // told: kill the programs now
  std::string CancelReason;             // why, under Lock
};

namespace {

// The door-log words of a failure, or nothing.
std::string Failed(const std::string& failure) { return failure.empty() ? std::string() : "failed: " + failure; }

// One overload per kind of target: what its delivery tells the door log.
struct Deliver {
  Delivery& Of;

  std::string operator()(const UntriedDelivery& untried) const { return "failed: " + untried.Failure; }
  std::string operator()(const TelegramDelivery& telegram) const {
    return Failed(AppendTelegram(telegram.File, telegram.Text));
  }
  std::string operator()(const EnvyMailDelivery& mail) const { return Failed(SendEnvyMail(mail.File, mail.Mail)); }
  std::string operator()(const SysopLogDelivery& log) const { return Failed(AppendWwivSysopLog(log.File, log.Text)); }
  std::string operator()(const CommandRun& command) const {
    CommandRun run = command;
    run.CancelFd = Of.Cancel.ReadEnd();
    const CommandEnd end = RunNotifyCommand(run);
    if (end.Way != CommandEnd::How::Cancelled) return DescribeCommandEnd(end, run.LimitMs);
    std::lock_guard<std::mutex> hold(Of.Lock);
    return "killed: " + Of.CancelReason;
  }
};

void RunTarget(const std::shared_ptr<Delivery>& delivery, std::size_t index) {
  const std::string line = std::visit(Deliver{*delivery}, delivery->Targets[index].What);
  {
    std::lock_guard<std::mutex> hold(delivery->Lock);
    delivery->Outcomes[index].Done = true;
    if (!line.empty()) delivery->Outcomes[index].Line = "notify " + delivery->Targets[index].Label + " " + line;
  }
  delivery->Done.Tell();
}

bool AllDone(Delivery& delivery) {
  std::lock_guard<std::mutex> hold(delivery.Lock);
  for (const Delivery::Outcome& outcome : delivery.Outcomes) {
    if (!outcome.Done) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<Delivery> StartDelivery(std::vector<PreparedTarget> targets) {
  auto delivery = std::make_shared<Delivery>();
  delivery->Targets = std::move(targets);
  delivery->Outcomes.resize(delivery->Targets.size());
  // The threads take no part in the door's signal handling: a break or a
  // hang-up wakes the door's own waits, and a program's closed input shows
  // as EPIPE.
  for (std::size_t i = 0; i < delivery->Targets.size(); ++i) {
    try {
      proc::StartQuietThread([delivery, i] { RunTarget(delivery, i); }).detach();
    } catch (const std::system_error& error) {
      std::lock_guard<std::mutex> hold(delivery->Lock);
      delivery->Outcomes[i].Done = true;
      delivery->Outcomes[i].Line = "notify " + delivery->Targets[i].Label + " failed: " + error.what();
    }
  }
  return delivery;
}

std::vector<std::string> FinishDelivery(const std::shared_ptr<Delivery>& delivery, int wait_ms) {
  if (!delivery) return {};
  dos::Clock& clock = dos::CurrentClock();
  const std::int64_t deadline = clock.SteadyMs() + wait_ms;
  const int done_fd = delivery->Done.ReadEnd();
  bool told_to_end = false;
  while (!AllDone(*delivery)) {
    if (proc::BreakPending()) {
      told_to_end = true;
      break;
    }
    const std::int64_t left = deadline - clock.SteadyMs();
    if (left <= 0) break;
    // A signal wakes the wait; one that comes just before it is seen at the
    // next slice.
    clock.Wait(static_cast<int>(left < WaitSliceMs ? left : WaitSliceMs), std::span<const int>(&done_fd, 1));
    delivery->Done.Drain();
  }
  char waited[32];
  std::snprintf(waited, sizeof waited, "%g", wait_ms / 1000.0);
  const std::string why = told_to_end ? std::string("the door was told to end before it was done")
                                      : "not done " + std::string(waited) + " s after the run's end";
  if (!AllDone(*delivery)) {
    // The programs still running are killed, and every target not done
    // (a program, a board's file or base) is given a moment to report its
    // end (on the real clock: the kill is real).
    {
      std::lock_guard<std::mutex> hold(delivery->Lock);
      delivery->CancelReason = why;
    }
    delivery->Cancel.Tell();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(KillGraceMs);
    while (!AllDone(*delivery)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      delivery->Done.WaitMs(static_cast<int>(left));
      delivery->Done.Drain();
    }
  }
  // What the programs started and left running ends with the door.
  proc::EndLeftoverChildren(KillGraceMs);
  std::vector<std::string> lines;
  std::lock_guard<std::mutex> hold(delivery->Lock);
  for (std::size_t i = 0; i < delivery->Targets.size(); ++i) {
    const Delivery::Outcome& outcome = delivery->Outcomes[i];
    if (!outcome.Done) {
      lines.push_back("notify " + delivery->Targets[i].Label + " abandoned: " + why);
    } else if (!outcome.Line.empty()) {
      lines.push_back(outcome.Line);
    }
  }
  return lines;
}
