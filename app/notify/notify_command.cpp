/*
 * Runs one program with the report on its standard input, within a time limit, and tells how it
 * ended. RunNotifyCommand makes the pipes, forks, and learns from the status pipe whether the exec
 * worked. One poll loop then feeds the input, collects error text and watches for cancel, exit and
 * deadline. A program still there when the loop ends is killed with its group and reaped.
 * DescribeCommandEnd puts the result into words for the log.
 */
#include "app/notify/notify_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// What the program writes on its standard error beyond this is not read.
constexpr std::size_t ErrorTextKept = 4096;
constexpr std::size_t ErrorLineKept = 200;

// The -1 makes a second close harmless and also takes the descriptor out of the poll loop, which
// skips negative ones.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A pipe whose two ends are above the standard descriptors (which the child
// sets up from them), close-on-exec.
bool MakePipe(int ends[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    // An end numbered 0 to 2, possible when the door runs with a standard descriptor closed, would
    // be overwritten by the child's dup2 calls.
    if (ends[i] > 2) continue;
    const int moved = ::fcntl(ends[i], F_DUPFD_CLOEXEC, 3);
    ::close(ends[i]);
    ends[i] = moved;
  }
  if (ends[0] >= 0 && ends[1] >= 0) return true;
  CloseFd(ends[0]);
  CloseFd(ends[1]);
  return false;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void StartChild(int input, int output, int errors, int status, int highest_fd, char* const argv[],
                             char* const envp[]) {
  ::setpgid(0, 0);
  ::dup2(input, 0);
  ::dup2(output, 1);
  ::dup2(errors, 2);
  ::dup2(status, 3);
  ::fcntl(3, F_SETFD, FD_CLOEXEC);
  // Descriptor 3 closes on exec, so with the rest closed here the program keeps only 0 to 2. Where
  // close_range fails, they are closed one by one.
  if (::syscall(SYS_close_range, 4u, ~0u, 0u) != 0) {
    for (int fd = 4; fd <= highest_fd; ++fd) ::close(fd);
  }
  // Ignored signals and the signal mask survive an exec, and the delivery threads run with
  // SIGPIPE, SIGINT, SIGTERM and SIGHUP blocked; the program must not inherit that.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  ::sigaction(SIGPIPE, &plain, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(argv[0], argv, envp);
  // Reached only when the exec failed; the parent reads this number from the status pipe.
  const int error = errno;
  [[maybe_unused]] ssize_t told = ::write(3, &error, sizeof error);
  ::_exit(127);
}

// The negative pid reaches what the program started in its group; the second call reaches the
// program even if it has no group of its own.
void KillGroup(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
}

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > ErrorLineKept) line.resize(ErrorLineKept);
  return line;
}

int HighestFd() {
  struct rlimit limit {};
  // A limit of 1024 gives 1023; an unlimited or very large one is cut to 65535 to bound the
  // child's closing loop.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 65536) {
    return 65535;
  }
  return static_cast<int>(limit.rlim_cur) - 1;
}

}  // namespace

CommandEnd RunNotifyCommand(const CommandRun& run) {
  CommandEnd end;
  std::string path = run.Path;
  std::vector<std::string> environment = run.Environment;
  std::vector<char*> envp;
  // These pointers refer into `environment`, which must not change before the fork. The list is
  // built here because allocating memory in the forked child of a threaded process is not safe.
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  char* argv[] = {path.data(), nullptr};

  int input[2] = {-1, -1}, errors[2] = {-1, -1}, status[2] = {-1, -1};
  int null_output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_output >= 0 && null_output <= 2) {
    const int moved = ::fcntl(null_output, F_DUPFD_CLOEXEC, 3);
    ::close(null_output);
    null_output = moved;
  }
  if (null_output < 0 || !MakePipe(input) || !MakePipe(errors) || !MakePipe(status)) {
    end.Failure = std::strerror(errno);
    CloseFd(null_output);
    for (int* ends : {input, errors, status}) {
      CloseFd(ends[0]);
      CloseFd(ends[1]);
    }
    return end;
  }
  const int highest_fd = HighestFd();
  const pid_t pid = ::fork();
  if (pid == 0) StartChild(input[0], null_output, errors[1], status[1], highest_fd, argv, envp.data());
  // Saved now, as the closes below may change errno.
  const int fork_error = errno;
  CloseFd(input[0]);
  // The parent must give up its write ends, or its reads of the error and status pipes would never
  // see end of file.
  CloseFd(errors[1]);
  CloseFd(status[1]);
  CloseFd(null_output);
  if (pid < 0) {
    end.Failure = std::strerror(fork_error);
    CloseFd(input[1]);
    CloseFd(errors[0]);
    CloseFd(status[0]);
    return end;
  }

  // The exec's outcome: end of file when it succeeded, its errno otherwise.
  int exec_error = 0;
  ssize_t got;
  do {
    got = ::read(status[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  CloseFd(status[0]);
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    int ignored;
    ::waitpid(pid, &ignored, 0);
    end.Failure = std::strerror(exec_error);
    CloseFd(input[1]);
    CloseFd(errors[0]);
    return end;
  }

  ::fcntl(input[1], F_SETFL, O_NONBLOCK);
  // Becomes readable when the program ends, which wakes the poll; -1 where the kernel does not
  // offer it.
  int process_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(run.LimitMs);
  std::size_t written = 0;
  std::string error_text;
  // Closing at once gives the program end of file instead of a wait for input.
  if (run.Input.empty()) CloseFd(input[1]);
  int wait_status = 0;
  bool exited = false;
  while (!exited) {
    pollfd fds[4];
    nfds_t count = 0;
    const auto add = [&](int fd, short events) {
      if (fd >= 0) fds[count++] = pollfd{fd, events, 0};
    };
    add(input[1], POLLOUT);
    add(errors[0], POLLIN);
    add(run.CancelFd, POLLIN);
    add(process_fd, POLLIN);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Kept at 0 or above, since poll takes a negative timeout as no limit.
    int timeout = left > 0 ? static_cast<int>(left) : 0;
    // Without a process descriptor the end is looked for every 10 ms.
    if (process_fd < 0 && timeout > 10) timeout = 10;
    const int ready = ::poll(fds, count, timeout);
    if (ready < 0 && errno != EINTR) break;
    for (nfds_t i = 0; ready > 0 && i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == input[1]) {
        // The pipe is non-blocking, so a write may take only part; `written` marks where the next
        // one goes on.
        const ssize_t n = ::write(input[1], run.Input.data() + written, run.Input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        // A program that does not read its input (or closed it) is not
        // waited for: the rest of the report is dropped.
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == run.Input.size()) CloseFd(input[1]);
      } else if (fds[i].fd == errors[0]) {
        char chunk[1024];
        const ssize_t n = ::read(errors[0], chunk, sizeof chunk);
        // Beyond the kept size the text is still read but dropped, so a talkative program does not
        // block on a full pipe.
        if (n > 0 && error_text.size() < ErrorTextKept) error_text.append(chunk, static_cast<std::size_t>(n));
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) CloseFd(errors[0]);
      } else if (fds[i].fd == run.CancelFd) {
        end.Way = CommandEnd::How::Cancelled;
      }
    }
    if (end.Way == CommandEnd::How::Cancelled) break;
    // Looked at before the deadline, so a program that has ended just at the limit counts as
    // ended, not timed out.
    const pid_t reaped = ::waitpid(pid, &wait_status, WNOHANG);
    if (reaped == pid) {
      exited = true;
    } else if (Clock::now() >= deadline) {
      end.Way = CommandEnd::How::TimedOut;
      break;
    }
  }
  if (!exited) {
    KillGroup(pid);
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
  } else if (errors[0] >= 0) {
    // What the program wrote just before it ended is in the pipe already.
    ::fcntl(errors[0], F_SETFL, O_NONBLOCK);
    // Read without blocking: a process the program left behind may hold the pipe open, and end of
    // file might never come.
    char chunk[1024];
    ssize_t n;
    while (error_text.size() < ErrorTextKept && (n = ::read(errors[0], chunk, sizeof chunk)) > 0) {
      error_text.append(chunk, static_cast<std::size_t>(n));
    }
  }
  CloseFd(input[1]);
  CloseFd(errors[0]);
  CloseFd(process_fd);
  end.ErrorLine = FirstLine(error_text);
  // After a kill by the door, the wait status would show only its own SIGKILL, so Way stays as the
  // loop set it.
  if (exited) {
    if (WIFEXITED(wait_status)) {
      end.Way = CommandEnd::How::Exited;
      end.Status = WEXITSTATUS(wait_status);
    } else {
      end.Way = CommandEnd::How::Signalled;
      end.Status = WTERMSIG(wait_status);
    }
  }
  return end;
}

// Status 2 with the error line "disk full" gives "exit 2: disk full", and a limit of 2500 gives
// "killed after 2.5 s". For exit 0 the error line is left out.
std::string DescribeCommandEnd(const CommandEnd& end, int limit_ms) {
  std::string text;
  switch (end.Way) {
    case CommandEnd::How::NotStarted:
      return "not started: " + end.Failure;
    case CommandEnd::How::Exited:
      text = "exit " + std::to_string(end.Status);
      if (end.Status == 0) return text;
      break;
    case CommandEnd::How::Signalled:
      text = "ended by signal " + std::to_string(end.Status);
      break;
    case CommandEnd::How::TimedOut: {
      char seconds[32];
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
