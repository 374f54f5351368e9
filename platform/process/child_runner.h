// Programs the door runs beside itself, and nothing of theirs left behind.
//
// A child is started without a shell in a process group of its own, with the
// default signal dispositions and an empty signal mask, nothing of the
// door's descriptors but the three it is given, and dying with the thread
// that started it (PR_SET_PDEATHSIG), so a door killed outright takes it
// along. The door becomes a child subreaper at the first start: whatever a
// child starts and leaves behind (a background process, a daemon in a
// session of its own, a double fork) comes back to the door, and
// `EndLeftoverChildren` kills and reaps it at the door's end. (Where the
// door cannot be a subreaper, what a child leaves in its process group is
// killed as the child ends.)
//
// Start, feed and reap a child on one thread: its death signal is tied to
// the thread that started it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace proc {

struct ChildStart {
  std::string Path;                      // a Linux path, run with no argument
  std::vector<std::string> Environment;  // the whole environment, NAME=VALUE
  // The child is killed when this descriptor becomes readable (-1: never)
  // and when the deadline passes.
  int CancelFd = -1;
  std::chrono::steady_clock::time_point Deadline = std::chrono::steady_clock::time_point::max();
};

// A started child. Its standard output goes to /dev/null.
struct Child {
  int Pid = -1;
  int Input = -1;         // the write end of its standard input; -1 once closed
  int Errors = -1;        // the read end of its standard error; -1 once at its end
  int Ended = -1;         // readable once it has ended (a pidfd); -1 without one
  bool Exited = false;    // it has ended, not yet reaped
  std::string ErrorText;  // the start of what it wrote on standard error
};

// What the standard error keeps of a child's writing.
constexpr std::size_t ChildErrorTextKept = 4096;

// Starts the child and waits until it has executed its program, the cancel
// descriptor is readable or the deadline has passed (the pump then sees the
// same). The empty text when it runs; otherwise why not, and no child.
std::string StartChild(const ChildStart& start, Child& child);

enum class ChildWait { Ended, TimedOut, Cancelled };

// Writes `input` to its standard input (closed when all is written or the
// child takes no more) and keeps what it writes on standard error, until it
// ends, the deadline passes or the cancel descriptor is readable.
ChildWait FeedChild(Child& child, std::string_view input, const ChildStart& start);

struct ChildEnd {
  bool Signalled = false;
  int Status = 0;  // the exit code, or the signal
};

// Kills the child with its process group unless it has ended, waits for
// it and closes its descriptors.
ChildEnd ReapChild(Child& child);

// Kills and reaps every process of the door's that was left behind by a
// child, round after round as their own children come back to the door,
// for at most `limit_ms`. Children still being run are left alone.
void EndLeftoverChildren(int limit_ms);

}  // namespace proc
