#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/fossil/driver.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/platform/fossil/line_peer.h"

namespace {

using namespace fossil_test;

class SocketLine : public ::testing::Test {
 protected:
  void SetUp() override {
    fossil::ResetDriverForTest();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
  }
  void TearDown() override {
    fossil::ResetDriverForTest();
    if (fds_[0] >= 0) close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  // Binds port 0 to the door's end of the pair and opens it.
  void Open(const std::string& options = "") {
    fossil::BindPortForTest(0, "fd:" + std::to_string(fds_[0]) + options);
    ASSERT_EQ(Call(0x1C, 0).ax, fossil::Signature);
  }
  // The same, raw, with socket buffers small enough for a test to fill.
  void OpenRawWithSmallBuffers() {
    int small = 4096;
    setsockopt(door(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(peer(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    Open(",raw");
  }
  // A caller who takes nothing: transmits until the buffer has no room
  // (the stall limit long enough not to end them), then a break.
  void StalledWithABreakRequested() {
    OpenRawWithSmallBuffers();
    fossil::SetStallLimitForTest(2000);
    for (int i = 0; i < 1024 * 1024 && (Status(0) & fossil::StatusRoom); ++i) Call(0x01, 0, 'z');
    ASSERT_FALSE(Status(0) & fossil::StatusRoom);
    proc::ResetForTest();
    proc::RequestBreak();
  }
  int door() const { return fds_[0]; }
  int peer() const { return fds_[1]; }
  void ClosePeer() {
    close(fds_[1]);
    fds_[1] = -1;
  }

  int fds_[2] = {-1, -1};
};

TEST_F(SocketLine, ProbeAnswersWithoutAPort) {
  EXPECT_EQ(Call(0x1C, 0x00FF).ax, fossil::Signature);
  EXPECT_EQ(Call(0x04, 0x00FF).ax, fossil::Signature);
  EXPECT_TRUE(fossil::InputDescriptors().empty());
}

TEST_F(SocketLine, InitAndReleaseInPairs) {
  struct Pair {
    std::uint8_t init, release;
  };
  for (Pair pair : {Pair{0x1C, 0x1D}, Pair{0x04, 0x05}}) {
    fossil::BindPortForTest(0, "fd:" + std::to_string(door()));
    EXPECT_EQ(Call(pair.init, 0).ax, fossil::Signature);
    EXPECT_EQ(Call(pair.init, 0).ax, fossil::Signature) << "a second init of an open port";
    EXPECT_EQ(fossil::InputDescriptors(), std::vector<int>{door()});
    Call(pair.release, 0);
    EXPECT_EQ(Status(0), 0) << "released";
    EXPECT_TRUE(fossil::InputDescriptors().empty());
    EXPECT_NE(fcntl(door(), F_GETFD), -1) << "a descriptor the door was given stays open";
  }
}

TEST_F(SocketLine, StatusOfAnIdleLine) {
  Open();
  std::uint16_t status = Status(0);
  EXPECT_EQ(status & 0x0008, 0x0008);
  EXPECT_TRUE(status & fossil::StatusCarrier);
  EXPECT_TRUE(status & fossil::StatusRoom);
  EXPECT_TRUE(status & fossil::StatusEmpty);
  EXPECT_FALSE(status & fossil::StatusDataReady);
  EXPECT_FALSE(status & fossil::StatusTimeout);
}

TEST_F(SocketLine, TransmitReachesThePeerWithoutFurtherCalls) {
  Open();
  fossil::Registers regs = Call(0x01, 0, 'H');
  EXPECT_FALSE(regs.ah() & 0x80);
  Send(0, "ello");
  EXPECT_EQ(ReadPeer(peer(), 5), "Hello");
}

TEST_F(SocketLine, ReceiveTakesWhatThePeerSent) {
  Open();
  WritePeer(peer(), "abc\r\n");
  EXPECT_TRUE(Status(0) & fossil::StatusDataReady);
  EXPECT_EQ(Receive(0, 4), "abc\r") << "telnet is on for a socket: CR LF is one CR";
  EXPECT_FALSE(Status(0) & fossil::StatusDataReady);
}

TEST_F(SocketLine, StatusEmptiesTheDescriptor) {
  Open();
  WritePeer(peer(), "xyz");
  Status(0);
  pollfd p{door(), POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0) << "the data is in the driver, so a wait on the line cannot spin";
  EXPECT_EQ(Receive(0, 3), "xyz");
}

TEST_F(SocketLine, TelnetDoublesFFhAndRawDoesNot) {
  struct Case {
    const char* options;
    std::string expected;
  };
  for (const Case& c : {Case{"",
                             "a\xFF\xFF"
                             "b"},
                        Case{",raw",
                             "a\xFF"
                             "b"},
                        Case{",telnet",
                             "a\xFF\xFF"
                             "b"}}) {
    fossil::ResetDriverForTest();
    Open(c.options);
    Send(0,
         "a\xFF"
         "b");
    EXPECT_EQ(ReadPeer(peer(), c.expected.size()), c.expected) << c.options;
  }
}

// QU_CALLER_CHARSET=utf8: the caller's terminal takes and sends UTF-8, the
// door keeps its code page 437 bytes; telnet's FFh never comes into it.
TEST_F(SocketLine, AUtf8CallerGetsAndSendsCharactersAsUtf8) {
  ::setenv("QU_CALLER_CHARSET", "utf8", 1);
  Open();
  Send(0,
       "\xFE Zo\x89\xFF"
       "a");
  const std::string expected =
      "\xE2\x96\xA0 Zo\xC3\xAB\xC2\xA0"
      "a";
  EXPECT_EQ(ReadPeer(peer(), expected.size()), expected);
  WritePeer(peer(), "Zo\xC3");
  WritePeer(peer(), "\xAB\r\n");
  ASSERT_TRUE(WaitForData(0));
  EXPECT_EQ(Receive(0, 4), "Zo\x89\r");
  ::unsetenv("QU_CALLER_CHARSET");
}

TEST_F(SocketLine, RawLineKeepsEveryByte) {
  Open(",raw");
  WritePeer(peer(), std::string("\xFF\xFD\x01\r\n", 5));
  EXPECT_EQ(Receive(0, 5), std::string("\xFF\xFD\x01\r\n", 5));
}

TEST_F(SocketLine, NegotiationIsAnswered) {
  Open();
  WritePeer(peer(),
            "\xFF\xFD\x01"
            "k\xFF\xFD\x18");
  EXPECT_EQ(Receive(0, 1), "k");
  EXPECT_EQ(ReadPeer(peer(), 6), "\xFF\xFB\x01\xFF\xFC\x18");
}

TEST_F(SocketLine, PeerClosingDropsTheCarrier) {
  Open();
  ClosePeer();
  EXPECT_TRUE(WaitForCarrierLoss(0));
  EXPECT_TRUE(fossil::InputDescriptors().empty()) << "a dead line is not waited on";
  fossil::Registers regs = Call(0x01, 0, 'x');
  EXPECT_FALSE(regs.ah() & 0x80) << "output to a dead line is dropped, not an error";
  EXPECT_FALSE(regs.al() & 0x80);
  EXPECT_TRUE(Status(0) & fossil::StatusEmpty);
}

TEST_F(SocketLine, PeerResetDropsTheCarrier) {
  Open();
  // The peer goes away with data unread: the door's next write meets a reset.
  WritePeer(peer(), "unread");
  ClosePeer();
  Send(0, "more");
  EXPECT_TRUE(WaitForCarrierLoss(0));
}

TEST_F(SocketLine, LargeOutputArrivesIntactAndInOrder) {
  Open(",raw");
  constexpr std::size_t Total = 100000;
  std::string sent(Total, '\0');
  for (std::size_t i = 0; i < Total; ++i) sent[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  std::string got;
  std::thread reader([&] { got = ReadPeer(peer(), Total); });
  for (char c : sent) {
    fossil::Registers regs = Call(0x01, 0, static_cast<std::uint8_t>(c));
    if (regs.ah() & 0x80) break;
  }
  reader.join();
  ASSERT_EQ(got.size(), Total);
  EXPECT_TRUE(got == sent);
}

TEST_F(SocketLine, ShutdownDeliversEverythingBuffered) {
  Open(",raw");
  std::string sent(3000, 'q');
  Send(0, sent);
  fossil::ShutdownDriver();
  EXPECT_EQ(Status(0), 0);
  EXPECT_EQ(ReadPeer(peer(), sent.size()), sent);
  EXPECT_NE(fcntl(door(), F_GETFD), -1);
}

TEST_F(SocketLine, ReleaseDeliversEverythingBuffered) {
  Open(",raw");
  std::string sent(5000, 'r');
  std::string got;
  std::thread reader([&] { got = ReadPeer(peer(), sent.size()); });
  Send(0, sent);
  Call(0x1D, 0);
  reader.join();
  EXPECT_EQ(got, sent);
}

TEST_F(SocketLine, CallerWhoTakesNothingTimesTheTransmitOut) {
  OpenRawWithSmallBuffers();
  fossil::SetStallLimitForTest(0);
  // With no patience at all a transmit times out whenever the buffer is
  // full; once the peer's side is full too, the buffer stays full.
  std::uint16_t status = fossil::StatusRoom;
  for (int round = 0; round < 10000 && (status & fossil::StatusRoom); ++round) {
    bool timed_out = false;
    for (int i = 0; i < 1024 * 1024 && !timed_out; ++i) timed_out = (Call(0x01, 0, 'z').ah() & 0x80) != 0;
    ASSERT_TRUE(timed_out);
    status = Status(0);
  }
  EXPECT_FALSE(status & fossil::StatusRoom);
  EXPECT_FALSE(status & fossil::StatusEmpty);
  EXPECT_TRUE(status & fossil::StatusTimeout);
  EXPECT_TRUE(status & fossil::StatusCarrier);
}

// A break (SIGTERM from the board, Ctrl-C of the sysop) while the buffer is
// full and the caller takes nothing is taken by the wait of a transmit, not
// a stall limit later as a transmit error.
TEST_F(SocketLine, BreakEndsTheWaitForRoom) {
  ASSERT_NO_FATAL_FAILURE(StalledWithABreakRequested());
  // The kernel may still move a little of the buffer towards the caller, so
  // a transmit or two can find room; the first one that has to wait takes
  // the break.
  EXPECT_THROW(
      {
        for (int i = 0; i < 1024 * 1024; ++i) Call(0x01, 0, 'z');
      },
      proc::ProcessEnd);
  EXPECT_EQ(proc::ExitCode(), 255);
  EXPECT_FALSE(proc::BreakPending());
  proc::ResetForTest();
}

// The status call answers at once, also while a stalled caller keeps the
// buffer full: it never waits for room (a key loop asking it on every key
// would otherwise pay that wait per key), so it never takes a break either;
// the break waits for the next wait.
TEST_F(SocketLine, StatusNeverWaitsForRoom) {
  ASSERT_NO_FATAL_FAILURE(StalledWithABreakRequested());
  std::uint16_t status = 0;
  EXPECT_NO_THROW(status = Call(0x03, 0).ax);
  EXPECT_FALSE(status & fossil::StatusRoom);
  EXPECT_TRUE(status & fossil::StatusCarrier);
  EXPECT_TRUE(proc::BreakPending());
  proc::ResetForTest();
}

TEST_F(SocketLine, FlowControlIsHarmlessOnASocket) {
  fossil::Registers before = Call(0x0F, 0, 0x02);  // remembered before the open
  EXPECT_EQ(before.al(), 0x02);
  Open();
  Call(0x0F, 0, 0x02);
  Send(0, "ok");
  EXPECT_EQ(ReadPeer(peer(), 2), "ok");
}

TEST(FossilDriver, NoneAnswersLikeNoDriver) {
  fossil::ResetDriverForTest();
  fossil::BindPortForTest(1, "none");
  EXPECT_NE(Call(0x1C, 1).ax, fossil::Signature);
  EXPECT_NE(Call(0x04, 1).ax, fossil::Signature);
  EXPECT_EQ(Status(1), 0);
  EXPECT_FALSE(fossil::PortUsesStdio(1));
  fossil::ResetDriverForTest();
}

TEST(FossilDriver, UnusableBindingsFailTheInit) {
  for (const char* binding : {"fd:987", "/nonexistent/ttyS9", "tcp:127.0.0.1:1", "bogus", "fd:x", "stdio,fast"}) {
    fossil::ResetDriverForTest();
    fossil::BindPortForTest(2, binding);
    EXPECT_EQ(Call(0x1C, 2).ax, 0) << binding;
    EXPECT_EQ(Status(2), 0) << binding;
  }
  fossil::ResetDriverForTest();
}

TEST(FossilDriver, CallsOnPortsNotOpenDoNotCrash) {
  fossil::ResetDriverForTest();
  EXPECT_EQ(Status(3), 0);
  EXPECT_EQ(Call(0x01, 3, 'a').ax, 0);
  EXPECT_EQ(Call(0x02, 3).ax, 0);
  EXPECT_EQ(Call(0x1C, 9).ax, 0) << "no such port";
  EXPECT_EQ(Status(9), 0);
  Call(0x1D, 9);
  fossil::Registers regs;
  regs.ax = 0x7A41;
  regs.dx = 0;
  fossil::Interrupt14(regs);
  EXPECT_EQ(regs.ax, 0x7A41) << "an unknown function changes nothing";
}

TEST(FossilDriver, BindingComesFromTheEnvironmentAtTheFirstInit) {
  fossil::ResetDriverForTest();
  setenv("QU_COM4", "none", 1);
  EXPECT_FALSE(fossil::PortUsesStdio(3));
  EXPECT_NE(Call(0x1C, 3).ax, fossil::Signature);
  unsetenv("QU_COM4");
  fossil::ResetDriverForTest();
  EXPECT_TRUE(fossil::PortUsesStdio(3)) << "unset means stdio";
  setenv("QU_COM4", "stdio,raw", 1);
  fossil::ResetDriverForTest();
  EXPECT_TRUE(fossil::PortUsesStdio(3));
  unsetenv("QU_COM4");
  fossil::ResetDriverForTest();
}

}  // namespace

namespace {

// A listening socket on the loopback interface for the tcp binding.
class TcpLine : public ::testing::Test {
 protected:
  void SetUp() override {
    fossil::ResetDriverForTest();
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener_, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener_, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
  }
  void TearDown() override {
    fossil::ResetDriverForTest();
    close(listener_);
  }
  int listener_ = -1;
  int port_ = 0;
};

TEST_F(TcpLine, ConnectsTalksAndClosesAtRelease) {
  fossil::BindPortForTest(0, "tcp:127.0.0.1:" + std::to_string(port_));
  ASSERT_EQ(Call(0x04, 0).ax, fossil::Signature);
  int caller = accept(listener_, nullptr, nullptr);
  ASSERT_GE(caller, 0);
  Send(0, "to caller\xFF");
  EXPECT_EQ(ReadPeer(caller, 11), "to caller\xFF\xFF") << "a socket speaks telnet";
  WritePeer(caller, "from caller\r\n");
  EXPECT_EQ(Receive(0, 12), "from caller\r");
  Call(0x05, 0);
  char c;
  EXPECT_EQ(read(caller, &c, 1), 0) << "the driver closed the connection it opened";
  close(caller);
}

// A telnet client's Synch sends IAC DM with one of its two bytes as TCP
// urgent data (BSD clients mark the IAC, others the DM). Both bytes stay in
// the stream, so the filter sees the command and no stray byte becomes a
// key, and no key after it is taken for a command.
TEST_F(TcpLine, SynchFromTheClientIsACommandLikeAnyOther) {
  struct SynchCase {
    const char* name;
    const char* urgent;  // the byte sent as urgent data
    std::string before, after;
  };
  const SynchCase cases[] = {
      {"IAC urgent", "\xFF", "a",
       "\xF2"
       "b"},
      {"DM urgent", "\xF2", "a\xFF", "b"},
  };
  for (const SynchCase& c : cases) {
    SCOPED_TRACE(c.name);
    fossil::ResetDriverForTest();
    fossil::BindPortForTest(0, "tcp:127.0.0.1:" + std::to_string(port_));
    ASSERT_EQ(Call(0x1C, 0).ax, fossil::Signature);
    int caller = accept(listener_, nullptr, nullptr);
    ASSERT_GE(caller, 0);
    ASSERT_EQ(send(caller, c.before.data(), c.before.size(), 0), static_cast<ssize_t>(c.before.size()));
    ASSERT_EQ(send(caller, c.urgent, 1, MSG_OOB), 1);
    ASSERT_EQ(send(caller, c.after.data(), c.after.size(), 0), static_cast<ssize_t>(c.after.size()));
    WritePeer(caller, "z");
    EXPECT_EQ(Receive(0, 3), "abz");
    Call(0x1D, 0);
    close(caller);
  }
}

TEST_F(TcpLine, RefusedConnectionFailsTheInit) {
  close(listener_);
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  fossil::BindPortForTest(0, "tcp:127.0.0.1:" + std::to_string(port_));
  EXPECT_EQ(Call(0x1C, 0).ax, 0);
}

int program_line = -1;

void ProgramThatLeavesOutputBuffered() {
  fossil::BindPortForTest(0, "fd:" + std::to_string(program_line) + ",raw");
  Call(0x1C, 0);
  Send(0, std::string(4000, 'e'));
  proc::EndProcess(3);
}

TEST_F(SocketLine, EveryEndOfTheProcessDeliversTheOutput) {
  proc::ResetForTest();
  program_line = door();
  std::string got;
  std::thread reader([&] { got = ReadPeer(peer(), 4000); });
  EXPECT_EQ(proc::RunProgram(&ProgramThatLeavesOutputBuffered), 3);
  reader.join();
  EXPECT_EQ(got, std::string(4000, 'e'));
  EXPECT_EQ(Status(0), 0) << "the port is closed at the end";
  proc::ResetForTest();
}

}  // namespace
