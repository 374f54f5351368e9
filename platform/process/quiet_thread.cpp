#include "platform/process/quiet_thread.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

namespace proc {

std::thread StartQuietThread(std::function<void()> body) {
  // The new thread takes the mask of the one that starts it.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&blocked, signal_number);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  try {
    std::thread started(std::move(body));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
}

}  // namespace proc
