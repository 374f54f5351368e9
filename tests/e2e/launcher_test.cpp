// The launcher as a caller meets it: a telnet connection on loopback, the
// negotiation for character mode, a cleared screen, a fresh node directory
// with the call's drop file, and the whole run of the door on the line.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/board.h"
#include "tests/e2e/door_process.h"

extern char** environ;

namespace {

using namespace std::string_literals;  // the option BINARY is the byte 00h

const std::filesystem::path LauncherTool = std::filesystem::path(MIRABEX_BINARY).parent_path() / "door_launcher";

class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(LauncherTool)) GTEST_SKIP() << "the launcher is not built";
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string tool = LauncherTool.string();
    const std::string door = MIRABEX_BINARY;
    const std::string dir = board_.Dir();
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>("--port"),
                      const_cast<char*>("0"),          const_cast<char*>("--door"),
                      const_cast<char*>(door.c_str()), const_cast<char*>("--board"),
                      const_cast<char*>(dir.c_str()),  nullptr};
      ::execve(argv[0], argv, environ);
      ::_exit(127);
    }
    ::close(out[1]);
    log_fd_ = out[0];
    ASSERT_TRUE(ReadUntil(log_fd_, log_, "; door ")) << log_;
    const std::size_t colon = log_.find("127.0.0.1:");
    ASSERT_NE(colon, std::string::npos);
    port_ = std::stoi(log_.substr(colon + 10));
  }
  void TearDown() override {
    if (caller_ >= 0) ::close(caller_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (log_fd_ >= 0) ::close(log_fd_);
  }

  // Reads from `fd` into `into` until `text` is there; false at the end of
  // the stream or after the wait.
  static bool ReadUntil(int fd, std::string& into, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DoorProcess::WaitMs);
    while (into.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return false;
      into.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

  int Connect() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  }
  void Call() { caller_ = Connect(); }

  Board board_;
  pid_t pid_ = -1;
  int log_fd_ = -1;
  std::string log_;
  int port_ = 0;
  int caller_ = -1;
};

TEST_F(Launcher, ACallGetsCharacterModeAClearedScreenAndTheWholeRun) {
  Call();
  std::string received;
  ASSERT_TRUE(ReadUntil(caller_, received, "Press any key to return to")) << Printable(received);
  // WILL ECHO, WILL SGA, DO SGA, WILL BINARY, DO BINARY; then the board's
  // clear screen and cursor home.
  const std::string opening = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x00\xFF\xFD\x00\x1b[2J\x1b[H"s;
  EXPECT_EQ(received.rfind(opening, 0), 0u) << Printable(received);
  EXPECT_NE(received.find("You used the same phone number as User#2"), std::string::npos);
  EXPECT_EQ(Lines(board_.Read("NODES/1/DORINFO1.DEF"))[6], "JOHN");
  EXPECT_EQ(Lines(board_.Read("NODES/1/DORINFO1.DEF"))[7], "SMITH");
  // The board's own drop file stays as it was: the node's is the door's.
  EXPECT_EQ(Lines(board_.Read("DORINFO1.DEF"))[3], "COM1");
  EXPECT_EQ(Lines(board_.Read("DORINFO1.DEF"))[8], "SPRINGFIELD");

  // The client's answers to the negotiation, then a key.
  const std::string answers = "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x03\xFF\xFD\x00\xFF\xFB\x00x"s;
  ASSERT_EQ(::send(caller_, answers.data(), answers.size(), MSG_NOSIGNAL), static_cast<ssize_t>(answers.size()));
  std::string rest;
  ReadUntil(caller_, rest, "\x01never\x01");  // to the end of the call
  EXPECT_NE(rest.find("Now back to TEST BOARD"), std::string::npos) << Printable(rest);
  ASSERT_TRUE(ReadUntil(log_fd_, log_, "door ended with exit code 0")) << log_;
  EXPECT_FALSE(board_.Exists("MIRABEX.ON"));
}

// Two callers at once are two people: the second call is the second name
// of the list, and he is told who holds the door.
TEST_F(Launcher, TwoCallersAtOnceAreTwoPeople) {
  Call();
  std::string first;
  ASSERT_TRUE(ReadUntil(caller_, first, "Press any key to return to")) << Printable(first);
  const int second_caller = Connect();
  std::string second;
  EXPECT_TRUE(ReadUntil(second_caller, second, "Hit RETURN to continue")) << Printable(second);
  ::send(second_caller, "\r", 1, MSG_NOSIGNAL);
  EXPECT_TRUE(ReadUntil(log_fd_, log_, "node 2: door ended with exit code 0")) << log_;
  ::close(second_caller);
  EXPECT_EQ(Lines(board_.Read("NODES/2/DORINFO1.DEF"))[6], "JANE");
  EXPECT_NE(log_.find("node 1: call from 127.0.0.1:"), std::string::npos) << log_;
  EXPECT_NE(log_.find(" as JANE DOE, door pid "), std::string::npos) << log_;
  EXPECT_NE(MaskStamps(board_.Read(Board::MessageFile))
                .find("Jane Doe - Not checked: the door was in use on another node by John Smith"),
            std::string::npos)
      << board_.Read(Board::MessageFile);
}

}  // namespace
