/*
 * Forks and executes a program with the caller's line on one end of a socket pair and its standard
 * streams on pipes, then plays both caller and sysop against it. Its waits share one loop: look at
 * what has arrived, check the deadline, ask Reap whether the child has ended, and let Pump read
 * for at most 50 ms. Pump is the only reader and only appends, so a search covers everything
 * received since the start. Reap is the only place that calls waitpid; once it sets ended_, no
 * more signals go to that pid.
 */
#include "tests/e2e/door_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace {

// Used both in the QU_COM1 value and as a dup2 target, so the two cannot disagree. The child fills
// descriptors 0 up to this one without a gap.
constexpr int LineDescriptor = 3;
// Descriptors are parked up here in the child before they are put in place,
// so that no dup2 overwrites one still needed.
constexpr int ParkedBase = 100;

// The steady clock keeps a deadline right when the system time is changed during a wait.
std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Resetting to -1 makes a second call harmless: the destructor closes descriptors that HangUp or
// the constructor may have closed already.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The environment of the door: nothing of the test's own settings for the
// kit leaks in, only what the run needs and the sanitizers' options.
std::vector<std::string> DoorEnvironment(const std::vector<std::string>& extra) {
  std::map<std::string, std::string> vars;
  // Splits at the first '=', so "A=b=c" sets A to "b=c". A later assignment replaces an earlier
  // one of the same name, and a bare name removes it.
  auto put = [&](const std::string& assignment) {
    std::size_t eq = assignment.find('=');
    if (eq == std::string::npos) {
      vars.erase(assignment);
      return;
    }
    vars[assignment.substr(0, eq)] = assignment.substr(eq + 1);
  };
  for (char** e = environ; *e; ++e) {
    std::string_view v = *e;
    if (v.starts_with("ASAN_") || v.starts_with("UBSAN_") || v.starts_with("LSAN_") || v.starts_with("TSAN_") ||
        v.starts_with("TZ="))
      put(std::string(v));
  }
  put("PATH=/usr/bin:/bin");
  put("QU_COM1=fd:" + std::to_string(LineDescriptor) + ",raw");
  put("QU_CONSOLE=stdio");
  // The test's own entries must come last: "QU_COM1=stdio" then replaces the descriptor set above,
  // and a bare "QU_COM1" removes it.
  for (const std::string& assignment : extra) put(assignment);
  std::vector<std::string> out;
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // The keyboard is a pipe, on which send fails with ENOTSOCK, so write takes over. On the
    // caller's socket MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE
    // that would end the test program.
    if (n < 0 && errno == ENOTSOCK) n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the door has gone; what it received shows in the test
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string Describe(const DoorEnd& end) {
  // Tested first because a door killed after its wait also carries SIGKILL in `signal` and would
  // otherwise be reported as an ordinary death by signal.
  if (end.timed_out) return "did not end in time and was killed";
  if (end.exited) return "exit code " + std::to_string(end.code);
  if (end.signal) return std::string("killed by signal ") + strsignal(end.signal);
  return "still running";
}

std::string Printable(std::string_view bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : bytes) {
    // Where char is signed, bytes from 0x80 up are negative and would give a negative index into
    // `hex`.
    auto c = static_cast<unsigned char>(ch);
    if (c == 0x1B) {
      out += "\\e";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      // Doubling the backslash keeps a literal "\x41" in the output apart from an escaped byte.
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      // Byte 0xFE gives 15 and 14 as its two halves, so it is shown as \xFE.
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

DoorProcess::DoorProcess(DoorOptions options) {
  int line[2];
  int out_pipe[2];
  int err_pipe[2];
  int in_pipe[2] = {-1, -1};
  // Close-on-exec matters: a door that inherited the test's end of its own line would never see
  // the caller hang up.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0 || (options.keyboard && pipe2(in_pipe, O_CLOEXEC) != 0))
    throw std::runtime_error(std::string("cannot make the door's descriptors: ") + std::strerror(errno));

  // Everything the child needs is built before the fork.
  std::vector<std::string> env_strings = DoorEnvironment(options.environment);
  // These pointers lead into the strings of env_strings, which must stay unchanged until execve.
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string program = options.program.empty() ? std::string(MIRABEX_BINARY) : options.program;
  std::vector<std::string> arg_strings = {program};
  for (const std::string& a : options.arguments) arg_strings.push_back(a);
  std::vector<char*> argv;
  for (std::string& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string directory = options.directory;

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    // Standard input, output and error, then the line.
    constexpr int Count = LineDescriptor + 1;
    int out = out_pipe[1];
    if (!options.local_file.empty()) out = open(options.local_file.c_str(), O_WRONLY | O_CLOEXEC);
    // The index is the descriptor the door will see: 0 input, 1 output, 2 error, 3 the line. A
    // local file that could not be opened is -1 here and ends in exit code 126 below.
    int sources[Count] = {options.keyboard ? in_pipe[0] : null_fd, out, err_pipe[1], line[1]};
    int parked[Count];
    // Takes the lowest free number from 100 up. The parked copies vanish at exec, while those made
    // by dup2 do not carry the close-on-exec flag and stay open.
    for (int i = 0; i < Count; ++i) parked[i] = fcntl(sources[i], F_DUPFD_CLOEXEC, ParkedBase);
    for (int i = 0; i < Count; ++i) {
      // _exit skips the exit handlers and the buffered output copied from the test program. Code
      // 126 marks a failed set-up, 127 a failed execve.
      if (parked[i] < 0 || dup2(parked[i], i) < 0) _exit(126);
    }
    // An ignored signal stays ignored across exec, so the default is restored in case the test
    // program was started with SIGPIPE ignored.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (options.file_size_limit != 0) {
      const rlimit limit{options.file_size_limit, options.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      signal(SIGXFSZ, SIG_DFL);
    }
    if (options.pending_signal != 0) {
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, options.pending_signal);
      // Blocking comes before kill, or the signal would strike here, before the door is running.
      // The mask and the pending signal both survive execve.
      sigprocmask(SIG_BLOCK, &blocked, nullptr);
      kill(getpid(), options.pending_signal);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  caller_fd_ = line[0];
  // The parent gives up its copies of the child's ends; while it held one, reading would never
  // reach the end of the stream.
  close(line[1]);
  local_fd_ = out_pipe[0];
  close(out_pipe[1]);
  if (options.local_closed || !options.local_file.empty()) {
    CloseFd(local_fd_);
    // Marked as closed so that the waits for remaining output do not count on a stream that can
    // bring nothing.
    local_readable_ = false;
  }
  errors_fd_ = err_pipe[0];
  close(err_pipe[1]);
  if (options.keyboard) {
    keyboard_fd_ = in_pipe[1];
    close(in_pipe[0]);
  }
  // Pump reads each stream until it would block, which needs non-blocking descriptors. For a
  // closed local_fd_ of -1 the call just fails.
  for (int fd : {caller_fd_, local_fd_, errors_fd_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

DoorProcess::~DoorProcess() {
  if (!ended_) Kill();
  CloseFd(caller_fd_);
  CloseFd(local_fd_);
  CloseFd(errors_fd_);
  CloseFd(keyboard_fd_);
}

void DoorProcess::Pump(int timeout_ms) {
  struct Stream {
    int fd;
    std::string* sink;
    bool* open;
  } streams[3] = {{caller_fd_, &caller_, &caller_readable_},
                  {local_fd_, &local_, &local_readable_},
                  {errors_fd_, &errors_, &errors_readable_}};
  pollfd fds[3];
  Stream* polled[3];
  nfds_t count = 0;
  for (Stream& s : streams) {
    // A stream at its end would report POLLHUP at once in every round, so it is left out from then
    // on.
    if (s.fd < 0 || !*s.open) continue;
    fds[count] = {s.fd, POLLIN, 0};
    polled[count] = &s;
    ++count;
  }
  if (count == 0) return;
  // A timeout and an interrupted poll are treated alike: nothing is read, and the caller's loop
  // checks its own deadline.
  if (poll(fds, count, timeout_ms) <= 0) return;
  for (nfds_t i = 0; i < count; ++i) {
    // POLLHUP can come while bytes are still unread, so it leads to reading too.
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[4096];
    for (;;) {
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        polled[i]->sink->append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      // The door has closed its end of this stream (or it failed): no more
      // reading from it.
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) *polled[i]->open = false;
      break;
    }
  }
}

// Returns true once the door has ended, false while it runs. After the first success the status is
// kept in end_, as waitpid cannot deliver it a second time.
bool DoorProcess::Reap(bool block) {
  if (ended_) return true;
  int status = 0;
  pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (r != pid_) return false;
  ended_ = true;
  end_.exited = WIFEXITED(status);
  end_.code = end_.exited ? WEXITSTATUS(status) : -1;
  end_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return true;
}

// `stream` must be one of the strings Pump fills, since it is searched again after each round.
// With several texts present the lowest index wins, not the one that arrived first.
int DoorProcess::WaitUntil(const std::string& stream, const std::vector<std::string>& texts, int timeout_ms) {
  auto found = [&]() {
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (stream.find(texts[i]) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  const std::int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    if (int i = found(); i >= 0) return i;
    std::int64_t left = deadline - NowMs();
    if (left <= 0) return -1;
    if (Reap(false)) {
      // Whatever was still on its way is read once more.
      for (int round = 0; round < 10 && (caller_readable_ || local_readable_); ++round) Pump(20);
      return found();
    }
    // Short slices let Reap notice the end of the door even when no stream reports anything; with
    // 30 ms left the slice is 30 ms.
    Pump(static_cast<int>(left < 50 ? left : 50));
  }
}

bool DoorProcess::CallerWaitsFor(std::string_view text, int timeout_ms) {
  return WaitUntil(caller_, {std::string(text)}, timeout_ms) == 0;
}

bool DoorProcess::LocalWaitsFor(std::string_view text, int timeout_ms) {
  return WaitUntil(local_, {std::string(text)}, timeout_ms) == 0;
}

int DoorProcess::CallerWaitsForOneOf(const std::vector<std::string>& texts, int timeout_ms) {
  return WaitUntil(caller_, texts, timeout_ms);
}

void DoorProcess::CallerSends(std::string_view bytes) {
  if (caller_fd_ >= 0) WriteAll(caller_fd_, bytes);
}

void DoorProcess::SysopTypes(std::string_view bytes) {
  if (keyboard_fd_ >= 0) WriteAll(keyboard_fd_, bytes);
}

bool DoorProcess::CallerReceives(std::size_t bytes, int timeout_ms) {
  const std::int64_t deadline = NowMs() + timeout_ms;
  while (caller_.size() < bytes) {
    std::int64_t left = deadline - NowMs();
    if (left <= 0 || Reap(false)) return caller_.size() >= bytes;
    Pump(static_cast<int>(left < 50 ? left : 50));
  }
  return true;
}

void DoorProcess::Signal(int signal_number) {
  // After the pid has been collected the system may give it to another process, hence the check of
  // ended_.
  if (!ended_ && pid_ > 0) kill(pid_, signal_number);
}

void DoorProcess::HangUp() {
  // This was the only copy of the caller's end, so the door now sees its line closed. What the
  // caller received before stays in caller_.
  CloseFd(caller_fd_);
  caller_readable_ = false;
}

DoorEnd DoorProcess::WaitForEnd(int timeout_ms) {
  const std::int64_t deadline = NowMs() + timeout_ms;
  while (!Reap(false)) {
    std::int64_t left = deadline - NowMs();
    if (left <= 0) {
      Kill();
      // Kill has already filled end_ through Reap with the SIGKILL; this flag tells it from a
      // signal sent by anyone else.
      end_.timed_out = true;
      return end_;
    }
    Pump(static_cast<int>(left < 50 ? left : 50));
  }
  // The door has ended: read what is left until every stream is closed.
  for (int i = 0; i < 100 && (local_readable_ || errors_readable_); ++i) Pump(20);
  // The loop above does not run when output and error are already closed; this picks up what the
  // caller's line still holds.
  Pump(0);
  return end_;
}

void DoorProcess::Kill() {
  if (ended_ || pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // SIGKILL cannot be caught or blocked, so waiting without a limit is acceptable here, and no
  // zombie is left.
  Reap(true);
}

std::string DoorProcess::Transcript() const {
  return "door: " + Describe(end_) + "\ncaller received: \"" + Printable(caller_) + "\"\nlocal screen: \"" +
         Printable(local_) + "\"\nstandard error: \"" + Printable(errors_) + "\"";
}
