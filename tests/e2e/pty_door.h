// The door started by a board with the caller on a pseudo-terminal: the
// door on the slave side, as its controlling terminal and its standard input
// and output, the test as the caller on the master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/door_process.h"
#include "tests/support/read_within.h"

extern char** environ;

// How long a board waits after SIGHUP before it sends SIGTERM (Synchronet:
// 5 s, then SIGKILL 5 s later).
constexpr int HangupGraceMs = 5000;

// The sanitizers' options of the test run, for the door's environment.
inline std::vector<std::string> SanitizerOptions() {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string_view v = *e;
    if (v.starts_with("ASAN_") || v.starts_with("UBSAN_") || v.starts_with("LSAN_") || v.starts_with("TSAN_")) {
      out.emplace_back(v);
    }
  }
  return out;
}

// Where the door's standard error goes: a pipe back to the board
// (Synchronet forwards it to the caller; Envy's goes to its log), the pty
// as well (ENiGMA), or nowhere.
enum class StandardError { Pipe, Pty, Null };

// How a board starts the door with the caller on a pty.
struct PtyLaunch {
  std::string program;                   // run with execvp
  std::vector<std::string> arguments;    // argv[1] ...
  std::string directory;                 // the working directory
  std::vector<std::string> environment;  // the whole environment
  StandardError standard_error = StandardError::Pipe;
  mode_t umask_bits = 022;
};

// The door on the slave side of a pty, which is its controlling terminal
// and its standard input and output; the test is the caller on the master.
class PtyDoor {
 public:
  explicit PtyDoor(const PtyLaunch& launch) {
    int slave = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
    int errors[2] = {-1, -1};
    const bool piped = launch.standard_error == StandardError::Pipe;
    if (piped && ::pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> env_strings = SanitizerOptions();
    for (const std::string& v : launch.environment) env_strings.push_back(v);
    std::vector<char*> envp;
    for (std::string& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_strings = {launch.program};
    for (const std::string& a : launch.arguments) arg_strings.push_back(a);
    std::vector<char*> argv;
    for (std::string& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      if (launch.standard_error == StandardError::Null) {
        const int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(null_fd, 2);
      } else {
        ::dup2(piped ? errors[1] : slave, 2);
      }
      // Every other descriptor is closed, as the boards do.
      for (int fd = 3; fd < 256; ++fd) ::close(fd);
      ::umask(launch.umask_bits);
      if (::chdir(launch.directory.c_str()) != 0) ::_exit(126);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(slave);
    if (piped) {
      ::close(errors[1]);
      errors_fd_ = errors[0];
      ::fcntl(errors_fd_, F_SETFL, O_NONBLOCK);
    }
  }
  ~PtyDoor() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (errors_fd_ >= 0) ::close(errors_fd_);
  }
  PtyDoor(const PtyDoor&) = delete;
  PtyDoor& operator=(const PtyDoor&) = delete;

  bool CallerWaitsFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DoorProcess::WaitMs);
    while (received_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !Pump(100)) return received_.find(text) != std::string::npos;
    }
    return true;
  }
  void CallerSends(std::string_view bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) ADD_FAILURE();
  }
  // The caller drops: the board closes its side of the pty.
  void CloseLine() {
    ::close(master_);
    master_ = -1;
  }
  void Signal(int signal) { ::kill(pid_, signal); }

  // The exit code, or -1 when the door had to be killed (or was killed by
  // a signal).
  int WaitForEnd(int timeout_ms = DoorProcess::WaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        while (Pump(20)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (!Pump(10)) ::usleep(10000);  // the line has closed: only the exit is left to wait for
    }
    return -1;
  }

  // What the board does when the caller hangs up: SIGHUP, and SIGTERM when
  // the door is still there after the grace time. The door's exit code.
  int HangUpAsBoard() {
    Signal(SIGHUP);
    const int code = WaitForEnd(HangupGraceMs);
    if (code >= 0 || pid_ < 0) return code;
    ADD_FAILURE() << "the door was still running " << HangupGraceMs << " ms after SIGHUP";
    Signal(SIGTERM);
    return WaitForEnd();
  }

  const std::string& Received() const { return received_; }
  // The caller's end of the pty.
  int Master() const { return master_; }
  // What the door wrote to standard error, when that is a pipe.
  std::string Errors() {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while (errors_fd_ >= 0 && (n = ::read(errors_fd_, buffer, sizeof buffer)) > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  // Reads what has reached the caller within `ms`; false once the line is
  // closed.
  bool Pump(int ms) { return master_ >= 0 && ReadWithin(master_, received_, ms) != ReadResult::Closed; }

  int master_ = -1;
  int errors_fd_ = -1;
  pid_t pid_ = -1;
  std::string received_;
};
