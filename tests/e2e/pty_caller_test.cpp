// The door as a Linux board such as Envy starts it: the caller on a raw pty
// as standard input and output (telnet already handled by the board), the
// board's own drop file with its lower-case name, no settings at all, and
// SIGHUP when the caller hangs up.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/board.h"
#include "tests/e2e/door_process.h"

extern char** environ;

namespace {

class PtyCaller : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream fixture(std::string(MIRABEX_SOURCE_DIR) + "/tests/kit/session/data/envy/dorinfo1.def",
                          std::ios::binary);
    const std::string dorinfo(std::istreambuf_iterator<char>(fixture), {});
    ASSERT_FALSE(dorinfo.empty());
    std::filesystem::remove(board_.PathOf("DORINFO1.DEF"));
    board_.Write("dorinfo1.def", dorinfo);
    board_.WriteUserList({{1, "Alice Tester", "Alice Tester", "1 Loopback Way", "555-0101"},
                          {2, "Bob Other", "Bob Other", "9 Far Road", "555-0101"}});
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  // Starts the door on a new pty, as its controlling terminal and its
  // standard input and output; standard error to /dev/null.
  void Start() {
    int slave = -1;
    ASSERT_EQ(::openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
      const std::string_view v = *e;
      if (v.starts_with("ASAN_") || v.starts_with("UBSAN_") || v.starts_with("LSAN_") || v.starts_with("TSAN_")) {
        env_strings.emplace_back(v);
      }
    }
    env_strings.emplace_back("PATH=/usr/bin:/bin");
    env_strings.emplace_back("LANG=C.UTF-8");
    std::vector<char*> envp;
    for (std::string& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string binary = MIRABEX_BINARY;
    const std::string dir = board_.Dir();
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      const int null_fd = ::open("/dev/null", O_WRONLY);
      ::dup2(null_fd, 2);
      ::close(master_);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      char* argv[] = {const_cast<char*>(binary.c_str()), const_cast<char*>("1"), nullptr};
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
    ::close(slave);
  }

  // Reads what has reached the caller within `ms`; false once the door has
  // closed the line.
  bool Drain(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    received_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  // Reads what the caller is sent until `text` has arrived or the door ends.
  bool CallerWaitsFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DoorProcess::WaitMs);
    while (received_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !Drain(100)) return false;
    }
    return true;
  }

  // The exit code, or -1 when the door had to be killed.
  int WaitForEnd() {
    for (int i = 0; i < DoorProcess::WaitMs / 10; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (!Drain(10)) ::usleep(10000);  // keep reading the line while it is open
    }
    return -1;
  }

  Board board_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::string received_;
};

TEST_F(PtyCaller, TheWholeRunReachesTheCallerAndNothingOfTheSysopsScreen) {
  Start();
  ASSERT_TRUE(CallerWaitsFor("Press any key to return to PEERS TEST BBS")) << Printable(received_);
  // The line is raw: no echo, no line editing, the key goes through alone.
  termios t{};
  ASSERT_EQ(::tcgetattr(master_, &t), 0);
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
  ASSERT_EQ(::write(master_, "x", 1), 1);
  EXPECT_EQ(WaitForEnd(), 0) << Printable(received_);

  EXPECT_NE(received_.find("You used the same phone number as User#2 Bob Other"), std::string::npos);
  EXPECT_NE(received_.find("Informing Sysop"), std::string::npos);
  EXPECT_NE(received_.find("Now back to PEERS TEST BBS"), std::string::npos);
  // The sysop's local screen never reaches the caller's terminal.
  EXPECT_EQ(received_.find("Compiled Using Quillo"), std::string::npos);
  EXPECT_EQ(received_.find("Fossil Driver Active"), std::string::npos);
  EXPECT_EQ(received_.find("Normal Exit"), std::string::npos);
  EXPECT_FALSE(board_.Exists("MIRABEX.ON"));
  EXPECT_EQ(MaskStamps(board_.Read(std::string(Board::MessageFile))),
            MaskStamps("\r\nChecked New User Alice Tester at 00:00:00 on 01-01-00\r\n"
                       "Alice Tester - Duplicate Phone Number New User#2 & User#1\r\n"));
}

TEST_F(PtyCaller, SighupAtThePromptIsTheCarrierLost) {
  Start();
  ASSERT_TRUE(CallerWaitsFor("Press any key to return to")) << Printable(received_);
  ASSERT_TRUE(board_.Exists("MIRABEX.ON"));
  ::kill(pid_, SIGHUP);
  EXPECT_EQ(WaitForEnd(), 1);
  EXPECT_FALSE(board_.Exists("MIRABEX.ON"));
}

}  // namespace
