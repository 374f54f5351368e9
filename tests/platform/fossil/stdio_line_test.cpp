#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/fossil/driver.h"
#include "platform/testing.h"
#include "tests/platform/fossil/line_peer.h"

namespace {

using namespace fossil_test;

// Pipes in place of standard input and output while a test runs. Results
// are checked after the real descriptors are back.
class StdioLine : public ::testing::Test {
 protected:
  void SetUp() override {
    fossil::ResetDriverForTest();
    ASSERT_EQ(pipe(in_), 0);
    ASSERT_EQ(pipe(out_), 0);
    saved_in_ = dup(STDIN_FILENO);
    saved_out_ = dup(STDOUT_FILENO);
    ASSERT_GE(saved_in_, 0);
    ASSERT_GE(saved_out_, 0);
    fflush(stdout);
    dup2(in_[0], STDIN_FILENO);
    dup2(out_[1], STDOUT_FILENO);
  }
  void TearDown() override {
    fossil::ResetDriverForTest();
    Restore();
    for (int fd : {in_[0], in_[1], out_[0], out_[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  void Restore() {
    if (saved_in_ < 0) return;
    dup2(saved_in_, STDIN_FILENO);
    dup2(saved_out_, STDOUT_FILENO);
    close(saved_in_);
    close(saved_out_);
    saved_in_ = saved_out_ = -1;
  }

  int in_[2] = {-1, -1};   // the caller writes in_[1]
  int out_[2] = {-1, -1};  // the caller reads out_[0]
  int saved_in_ = -1, saved_out_ = -1;
};

TEST_F(StdioLine, UnsetBindingIsTheCaller) {
  unsetenv("QU_COM1");
  bool uses_stdio = fossil::PortUsesStdio(0);
  std::uint16_t init = Call(0x04, 0).ax;
  Send(0, "out\xFF");
  std::string seen = ReadPeer(out_[0], 4);
  WritePeer(in_[1], "in");
  std::string received = Receive(0, 2);
  std::uint16_t status = Status(0);
  std::vector<int> inputs = fossil::InputDescriptors();
  Call(0x05, 0);
  bool stdin_open = fcntl(STDIN_FILENO, F_GETFD) != -1 && fcntl(STDOUT_FILENO, F_GETFD) != -1;
  Restore();
  EXPECT_TRUE(uses_stdio);
  EXPECT_EQ(init, fossil::Signature);
  EXPECT_EQ(seen, "out\xFF");
  EXPECT_EQ(received, "in");
  EXPECT_TRUE(status & fossil::StatusCarrier);
  EXPECT_EQ(inputs, std::vector<int>{STDIN_FILENO});
  EXPECT_TRUE(stdin_open) << "standard input and output stay open after the release";
}

TEST_F(StdioLine, EndOfInputDropsTheCarrier) {
  fossil::BindPortForTest(0, "stdio");
  std::uint16_t init = Call(0x1C, 0).ax;
  WritePeer(in_[1], "z");
  close(in_[1]);
  in_[1] = -1;
  std::string received = Receive(0, 1);
  bool lost = WaitForCarrierLoss(0);
  Restore();
  EXPECT_EQ(init, fossil::Signature);
  EXPECT_EQ(received, "z") << "what came before the end is still delivered";
  EXPECT_TRUE(lost);
}

TEST_F(StdioLine, ClosedOutputDropsTheCarrier) {
  fossil::BindPortForTest(0, "stdio");
  std::uint16_t init = Call(0x1C, 0).ax;
  close(out_[0]);
  out_[0] = -1;
  Send(0, "lost");
  bool lost = WaitForCarrierLoss(0);
  Restore();
  EXPECT_EQ(init, fossil::Signature);
  EXPECT_TRUE(lost);
}

TEST_F(StdioLine, ShutdownDrainsTheOutput) {
  fossil::BindPortForTest(0, "stdio");
  std::uint16_t init = Call(0x1C, 0).ax;
  std::string sent(3000, 's');
  Send(0, sent);
  fossil::ShutdownDriver();
  std::string seen = ReadPeer(out_[0], sent.size());
  Restore();
  EXPECT_EQ(init, fossil::Signature);
  EXPECT_EQ(seen, sent);
}

}  // namespace

namespace {

// A board that hands the call over on standard input and output, as inetd
// does, may name the descriptor instead of "stdio": the line is still the
// caller on standard input and output, so that the sysop's screen does not
// go to the caller and the local keyboard does not read the caller's keys.
TEST_F(StdioLine, DescriptorOfStandardInputOrOutputIsTheCaller) {
  int other[2] = {-1, -1};
  ASSERT_EQ(pipe(other), 0);
  const int copy_of_output = dup(STDOUT_FILENO);
  struct BindingCase {
    std::string binding;
    bool uses_stdio;
  };
  const BindingCase cases[] = {
      {"fd:0", true},
      {"fd:1,telnet", true},
      {"fd:" + std::to_string(copy_of_output), true},
      {"fd:" + std::to_string(other[0]), false},
      {"fd:987", false},
  };
  std::vector<bool> answers;
  for (const BindingCase& c : cases) {
    fossil::ResetDriverForTest();
    fossil::BindPortForTest(0, c.binding);
    answers.push_back(fossil::PortUsesStdio(0));
  }
  Restore();
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(answers[i], cases[i].uses_stdio) << cases[i].binding;
  for (int fd : {other[0], other[1], copy_of_output}) close(fd);
}

}  // namespace

namespace {

// Standard output on a device that never takes a byte (/dev/full: every
// write fails with ENOSPC): the line is dead, so the session sees the
// carrier gone instead of the driver retrying for ever.
TEST_F(StdioLine, AnOutputThatCanNeverBeWrittenDropsTheCarrier) {
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  dup2(full, STDOUT_FILENO);
  close(full);
  fossil::BindPortForTest(0, "stdio");
  std::uint16_t init = Call(0x1C, 0).ax;
  Send(0, "lost");
  bool lost = WaitForCarrierLoss(0);
  Call(0x1D, 0);
  Restore();
  EXPECT_EQ(init, fossil::Signature);
  EXPECT_TRUE(lost);
}

}  // namespace
