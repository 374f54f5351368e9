// A thread of the door's that takes no part in its signal handling: a break
// (SIGINT, SIGTERM) and a hang-up (SIGHUP) go to the main program, which
// notices them, and a closed pipe shows as EPIPE on the thread's write.
#pragma once

#include <functional>
#include <thread>

namespace proc {

// Starts `body` on a new thread with those signals blocked; throws as
// std::thread does when none can be started.
std::thread StartQuietThread(std::function<void()> body);

}  // namespace proc
