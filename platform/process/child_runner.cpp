#include "platform/process/child_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace proc {
namespace {

using Clock = std::chrono::steady_clock;

// The children being run, which the end of leftovers leaves to their
// runners; the start holds the lock across the fork, so a child is never
// seen before it is named here.
std::mutex running_lock;
std::set<int>& Running() {
  static std::set<int> pids;
  return pids;
}

// Whether the door is a child subreaper: orphans come back to it. Nothing
// is left behind before the first child.
std::atomic<bool> subreaper{false};
void BecomeSubreaper() {
  static const bool made = ::prctl(PR_SET_CHILD_SUBREAPER, 1L, 0L, 0L, 0L) == 0;
  subreaper = made;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A descriptor above the standard three (which the child sets up from it).
int AboveStandard(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

// A close-on-exec pipe whose two ends are above the standard descriptors.
bool MakePipe(int ends[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  ends[0] = AboveStandard(ends[0]);
  ends[1] = AboveStandard(ends[1]);
  if (ends[0] >= 0 && ends[1] >= 0) return true;
  CloseFd(ends[0]);
  CloseFd(ends[1]);
  return false;
}

int HighestFd() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 65536) {
    return 65535;
  }
  return static_cast<int>(limit.rlim_cur) - 1;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void BecomeChild(pid_t door, int input, int output, int errors, int status, int highest_fd,
                              char* const argv[], char* const envp[]) {
  ::setpgid(0, 0);
  // Dies with the door's thread that started it; a door already gone
  // (before the death signal was asked for) is noticed by the parent.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0L, 0L, 0L);
  if (::getppid() != door) ::_exit(127);
  ::dup2(input, 0);
  ::dup2(output, 1);
  ::dup2(errors, 2);
  ::dup2(status, 3);
  ::fcntl(3, F_SETFD, FD_CLOEXEC);
  if (::syscall(SYS_close_range, 4u, ~0u, 0u) != 0) {
    for (int fd = 4; fd <= highest_fd; ++fd) ::close(fd);
  }
  // Every disposition the door set (SIGPIPE and SIGXFSZ ignored among
  // them) back to the default; handlers would be reset by the exec, ignored
  // signals stay ignored through it.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (signal_number != SIGKILL && signal_number != SIGSTOP) ::sigaction(signal_number, &plain, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(argv[0], argv, envp);
  const int error = errno;
  [[maybe_unused]] ssize_t told = ::write(3, &error, sizeof error);
  ::_exit(127);
}

int MsUntil(Clock::time_point deadline) {
  if (deadline == Clock::time_point::max()) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return left > 1000000 ? 1000000 : static_cast<int>(left);
}

bool Readable(int fd) {
  if (fd < 0) return false;
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, 0) > 0;
}

// Whether the child has ended, leaving it to be reaped.
bool HasEnded(int pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

void ReadErrors(Child& child) {
  char chunk[1024];
  const ssize_t n = ::read(child.Errors, chunk, sizeof chunk);
  if (n > 0 && child.ErrorText.size() < ChildErrorTextKept) child.ErrorText.append(chunk, static_cast<std::size_t>(n));
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) CloseFd(child.Errors);
}

// The door's children by their parent's number in /proc.
std::vector<int> ChildrenOfThisProcess() {
  std::vector<int> children;
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr) return children;
  const int self = ::getpid();
  while (const dirent* entry = ::readdir(processes)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || pid <= 0) continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char stat[512];
    const ssize_t got = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (got <= 0) continue;
    stat[got] = '\0';
    // "pid (name) state ppid ...": the name may hold anything, the last ")"
    // ends it.
    const char* after_name = std::strrchr(stat, ')');
    char state = 0;
    int parent = 0;
    if (after_name != nullptr && std::sscanf(after_name + 1, " %c %d", &state, &parent) == 2 && parent == self) {
      children.push_back(static_cast<int>(pid));
    }
  }
  ::closedir(processes);
  return children;
}

}  // namespace

std::string StartChild(const ChildStart& start, Child& child) {
  child = Child{};
  BecomeSubreaper();
  std::string path = start.Path;
  std::vector<std::string> environment = start.Environment;
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  char* argv[] = {path.data(), nullptr};

  int input[2] = {-1, -1}, errors[2] = {-1, -1}, status[2] = {-1, -1};
  int null_output = AboveStandard(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (null_output < 0 || !MakePipe(input) || !MakePipe(errors) || !MakePipe(status)) {
    const std::string failure = std::strerror(errno);
    CloseFd(null_output);
    for (int* ends : {input, errors, status}) {
      CloseFd(ends[0]);
      CloseFd(ends[1]);
    }
    return failure;
  }
  const int highest_fd = HighestFd();
  const pid_t door = ::getpid();
  pid_t pid;
  int fork_error;
  {
    std::lock_guard<std::mutex> hold(running_lock);
    pid = ::fork();
    if (pid == 0) BecomeChild(door, input[0], null_output, errors[1], status[1], highest_fd, argv, envp.data());
    fork_error = errno;
    if (pid > 0) Running().insert(pid);
  }
  CloseFd(input[0]);
  CloseFd(errors[1]);
  CloseFd(status[1]);
  CloseFd(null_output);
  if (pid < 0) {
    CloseFd(input[1]);
    CloseFd(errors[0]);
    CloseFd(status[0]);
    return std::strerror(fork_error);
  }
  child.Pid = pid;
  child.Input = input[1];
  child.Errors = errors[0];
  ::fcntl(child.Input, F_SETFL, O_NONBLOCK);
  ::fcntl(child.Errors, F_SETFL, O_NONBLOCK);
  child.Ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));

  // The exec's outcome: end of file when it succeeded, its errno otherwise.
  // A cancel or the deadline ends the wait; the feed sees them too.
  int exec_error = 0;
  ssize_t got = -1;
  for (;;) {
    pollfd fds[2] = {{status[0], POLLIN, 0}, {start.CancelFd, POLLIN, 0}};
    const int ready = ::poll(fds, start.CancelFd >= 0 ? 2 : 1, MsUntil(start.Deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (fds[0].revents == 0 && fds[1].revents != 0)) break;
    got = ::read(status[0], &exec_error, sizeof exec_error);
    if (got >= 0 || errno != EINTR) break;
  }
  CloseFd(status[0]);
  if (got != static_cast<ssize_t>(sizeof exec_error)) return {};
  ReapChild(child);
  return std::strerror(exec_error);
}

ChildWait FeedChild(Child& child, std::string_view input, const ChildStart& start) {
  std::size_t written = 0;
  if (input.empty()) CloseFd(child.Input);
  for (;;) {
    if (Readable(start.CancelFd)) return ChildWait::Cancelled;
    if (HasEnded(child.Pid)) break;
    const int left = MsUntil(start.Deadline);
    if (left == 0) return ChildWait::TimedOut;
    pollfd fds[4];
    nfds_t count = 0;
    const auto add = [&](int fd, short events) {
      if (fd >= 0) fds[count++] = pollfd{fd, events, 0};
    };
    add(child.Input, POLLOUT);
    add(child.Errors, POLLIN);
    add(start.CancelFd, POLLIN);
    add(child.Ended, POLLIN);
    // Without a process descriptor the end is looked for every 10 ms.
    const int timeout = child.Ended < 0 && (left < 0 || left > 10) ? 10 : left;
    const int ready = ::poll(fds, count, timeout);
    if (ready < 0 && errno != EINTR) return ChildWait::Cancelled;
    for (nfds_t i = 0; ready > 0 && i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == child.Input) {
        const ssize_t n = ::write(child.Input, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        // A child that does not read its input (or closed it) is not
        // waited for: the rest is dropped.
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) CloseFd(child.Input);
      } else if (fds[i].fd == child.Errors) {
        ReadErrors(child);
      }
    }
  }
  // What it wrote just before it ended is in the pipe already; a process it
  // left behind may hold the pipe open, so nothing more is waited for.
  child.Exited = true;
  while (child.Errors >= 0 && child.ErrorText.size() < ChildErrorTextKept && Readable(child.Errors)) ReadErrors(child);
  return ChildWait::Ended;
}

ChildEnd ReapChild(Child& child) {
  ChildEnd end;
  if (child.Pid > 0) {
    // A door that cannot be a subreaper ends what the child left in its
    // group as the child ends (not yet reaped, its number is still the
    // group's).
    if (!child.Exited || !subreaper) ::kill(-child.Pid, SIGKILL);
    if (!child.Exited) ::kill(child.Pid, SIGKILL);
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(child.Pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (reaped == child.Pid && WIFEXITED(status)) {
      end.Status = WEXITSTATUS(status);
    } else {
      end.Signalled = true;
      end.Status = reaped == child.Pid ? WTERMSIG(status) : SIGKILL;
    }
    std::lock_guard<std::mutex> hold(running_lock);
    Running().erase(child.Pid);
  }
  CloseFd(child.Input);
  CloseFd(child.Errors);
  CloseFd(child.Ended);
  child.Pid = -1;
  return end;
}

void EndLeftoverChildren(int limit_ms) {
  if (!subreaper) return;
  const Clock::time_point give_up = Clock::now() + std::chrono::milliseconds(limit_ms);
  for (;;) {
    std::vector<int> leftovers;
    {
      std::lock_guard<std::mutex> hold(running_lock);
      for (const int pid : ChildrenOfThisProcess()) {
        if (Running().count(pid) == 0) leftovers.push_back(pid);
      }
    }
    if (leftovers.empty()) return;
    for (const int pid : leftovers) ::kill(pid, SIGKILL);
    // Reaped one by one (never any child at all, which would take a
    // running child from its runner); each one's own children come back
    // to the door as it dies, for the next round.
    for (const int pid : leftovers) {
      const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));
      if (ended >= 0) {
        pollfd ready{ended, POLLIN, 0};
        while (::poll(&ready, 1, MsUntil(give_up)) < 0 && errno == EINTR) {
        }
        ::close(ended);
      } else {
        ::poll(nullptr, 0, 1);
      }
      int status;
      while (::waitpid(pid, &status, WNOHANG) < 0 && errno == EINTR) {
      }
    }
    if (Clock::now() >= give_up) return;
  }
}

}  // namespace proc
