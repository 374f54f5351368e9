#include "platform/process/signal_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace proc {
namespace {

// Set once and never closed: a handler may read them at any moment.
std::atomic<int> read_end{-1};
std::atomic<int> write_end{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnResizeSignal(int) { internal::WakeFromSignal(); }

}  // namespace

namespace internal {

void MakeSignalWake() {
  if (read_end.load() >= 0) return;
  int fds[2];
  // Non-blocking both ways: a full pipe already wakes, and a handler never
  // waits on it.
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  write_end.store(fds[1]);
  read_end.store(fds[0]);
}

void WakeFromSignal() {
  const int fd = write_end.load();
  if (fd < 0) return;
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  errno = saved;
}

}  // namespace internal

int SignalWakeDescriptor() { return read_end.load(); }

void TakeSignalWakes() {
  const int fd = read_end.load();
  if (fd < 0) return;
  char bytes[64];
  while (::read(fd, bytes, sizeof bytes) > 0) {
  }
}

void WakeOnResize() {
  internal::MakeSignalWake();
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  // Restarted: a resize must not make a read or write of the door fail.
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = OnResizeSignal;
  sigaction(SIGWINCH, &sa, nullptr);
}

}  // namespace proc
