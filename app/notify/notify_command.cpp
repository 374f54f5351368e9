/*
 * Runs a program with the report as its input and words the result for the door log.
 * RunNotifyCommand starts the child, feeds it, reaps it and fills a CommandEnd, which
 * DescribeCommandEnd turns into text.
 */
#include "app/notify/notify_command.h"

#include <chrono>
#include <cstdio>

#include "platform/process/child_runner.h"

namespace {

constexpr std::size_t ErrorLineKept = 200;

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  // Removed before the cut to 200 bytes, while it is still the last character of a CR LF line.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > ErrorLineKept) line.resize(ErrorLineKept);
  return line;
}

}  // namespace

CommandEnd RunNotifyCommand(const CommandRun& run) {
  CommandEnd end;
  proc::ChildStart start;
  start.Path = run.Path;
  start.Environment = run.Environment;
  start.CancelFd = run.CancelFd;
  // A fixed point in time taken before the start, so starting up counts against the limit.
  start.Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(run.LimitMs);
  proc::Child child;
  end.Failure = proc::StartChild(start, child);
  // Way is still NotStarted from its default, so the result is already complete.
  if (!end.Failure.empty()) return end;
  const proc::ChildWait wait = proc::FeedChild(child, run.Input, start);
  // Reaped whichever way the wait ended; the status is used only for a child that ended by itself.
  const proc::ChildEnd reaped = proc::ReapChild(child);
  end.ErrorLine = FirstLine(child.ErrorText);
  switch (wait) {
    case proc::ChildWait::TimedOut:
      end.Way = CommandEnd::How::TimedOut;
      break;
    case proc::ChildWait::Cancelled:
      end.Way = CommandEnd::How::Cancelled;
      break;
    case proc::ChildWait::Ended:
      end.Way = reaped.Signalled ? CommandEnd::How::Signalled : CommandEnd::How::Exited;
      end.Status = reaped.Status;
      break;
  }
  return end;
}

std::string DescribeCommandEnd(const CommandEnd& end, int limit_ms) {
  std::string text;
  switch (end.Way) {
    case CommandEnd::How::NotStarted:
      return "not started: " + end.Failure;
    case CommandEnd::How::Exited:
      text = "exit " + std::to_string(end.Status);
      // Success returns before the error line is added, so it reads "exit 0" even if the program
      // wrote warnings.
      if (end.Status == 0) return text;
      break;
    case CommandEnd::How::Signalled:
      text = "ended by signal " + std::to_string(end.Status);
      break;
    case CommandEnd::How::TimedOut: {
      char seconds[32];
      // %g drops needless zeros: 10000 gives "10", 2500 gives "2.5".
      std::snprintf(seconds, sizeof seconds, "%g", limit_ms / 1000.0);
      text = std::string("killed after ") + seconds + " s";
      break;
    }
    case CommandEnd::How::Cancelled:
      text = "killed: the door could wait no longer";
      break;
  }
  if (!end.ErrorLine.empty()) text += ": " + end.ErrorLine;
  return text;
}
