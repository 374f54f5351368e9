/*
 * Tests the port layer against the FOSSIL driver, with a socket pair as the line: the door has one
 * end and the test plays the caller at the other. InitFossil opens the port and notes which
 * function did so, and DeinitFossil relies on that note to release it. PortStatus asks the driver
 * itself, so a test can tell the port's real state from the session's flag. The last tests let the
 * caller hang up or stop reading.
 */
#include "kit/terminal/fossil_port.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>

#include "kit/session/session_state.h"
#include "kit/terminal/output.h"
#include "platform/fossil/driver.h"
#include "platform/testing.h"
#include "tests/kit/terminal/terminal_fixture.h"

namespace {

using FossilPortTest = TerminalTest;

// The port's status word straight from the driver: 0 while it is closed.
std::uint16_t PortStatus() {
  // Function 03h in AH asks for the status, DX picks port 0, and the answer comes back in AX.
  // Session flags play no part in it.
  fossil::Registers regs;
  regs.set_ah(0x03);
  regs.dx = 0;
  fossil::Interrupt14(regs);
  return regs.ax;
}

TEST_F(FossilPortTest, DriverAnsweringTheFirstProbeIsOpenedWith1ChAndReleased) {
  // InitFossil makes no probe in local mode, so this has to be off first.
  Session.LocalMode = false;
  EXPECT_EQ(PortStatus(), 0);
  EXPECT_TRUE(InitFossil());
  EXPECT_TRUE(Session.FossilPresent);
  EXPECT_EQ(Session.FossilInitFunction, 0x1C);
  EXPECT_NE(PortStatus(), 0);
  line_open = true;
  SendChar('Z');
  EXPECT_EQ(Sent(), "Z");
  DeinitFossil();
  EXPECT_FALSE(Session.FossilPresent);
  EXPECT_EQ(PortStatus(), 0);
}

TEST_F(FossilPortTest, DriverAnsweringOnly04hIsOpenedWith04hAndReleasedWith05h) {
  // The driver now ignores 1Ch, so InitFossil must go on to 04h and remember it for the release.
  fossil::AnswerOnlyBasicInitForTest(true);
  Session.LocalMode = false;
  EXPECT_TRUE(InitFossil());
  EXPECT_EQ(Session.FossilInitFunction, 0x04);
  EXPECT_NE(PortStatus(), 0);
  line_open = true;
  SendChar('Y');
  EXPECT_EQ(Sent(), "Y");
  DeinitFossil();  // 05h: a 1Dh would go unanswered and leave the port open
  EXPECT_FALSE(Session.FossilPresent);
  EXPECT_EQ(PortStatus(), 0);
  fossil::AnswerOnlyBasicInitForTest(false);
}

TEST_F(FossilPortTest, OlderDriverWithoutALineTriesTheOpenWith04hAndIsNotPresent) {
  // Drops the line the fixture had bound, then leaves port 0 without one.
  fossil::ResetDriverForTest();
  fossil::BindPortForTest(0, "none");
  fossil::AnswerOnlyBasicInitForTest(true);
  Session.LocalMode = false;
  EXPECT_FALSE(InitFossil());
  // The function stays noted although the open failed, which shows that the second attempt was
  // made.
  EXPECT_EQ(Session.FossilInitFunction, 0x04);
  DeinitFossil();
  EXPECT_FALSE(Session.FossilPresent);
  fossil::AnswerOnlyBasicInitForTest(false);
}

TEST_F(FossilPortTest, PortWithoutALineIsNotPresent) {
  fossil::ResetDriverForTest();
  fossil::BindPortForTest(0, "none");
  Session.LocalMode = false;
  EXPECT_FALSE(InitFossil());
  EXPECT_FALSE(Session.FossilPresent);
  DeinitFossil();
  EXPECT_FALSE(Session.FossilPresent);
}

TEST_F(FossilPortTest, LocalModeNeverCallsTheDriver) {
  Session.LocalMode = true;
  // Local mode reports success without a driver, so callers need no special case. Characters sent
  // this way never reach the line.
  EXPECT_TRUE(InitFossil());
  EXPECT_TRUE(Session.FossilPresent);
  EXPECT_EQ(Session.FossilInitFunction, 0);  // no probe was made
  EXPECT_EQ(PortStatus(), 0);                // nor the port opened
  EXPECT_TRUE(TransmitReady());
  SendChar('Z');
  DeinitFossil();
  EXPECT_FALSE(Session.FossilPresent);
  EXPECT_EQ(Sent(), "");
}

TEST_F(FossilPortTest, ReleaseInLocalModeLeavesThePortAlone) {
  // The port is opened first and local mode switched on afterwards, so the flag and the driver can
  // disagree: the flag is cleared while the port stays open.
  Remote();
  Session.LocalMode = true;
  DeinitFossil();
  EXPECT_FALSE(Session.FossilPresent);
  EXPECT_NE(PortStatus(), 0);  // still open: no release went to the driver
}

TEST_F(FossilPortTest, OpenPortCarriesBothWays) {
  // The release at the end of each pass lets the second one open the port afresh with buffering
  // on. Buffered or not, the bytes must arrive complete and unchanged, 07h and FEh included.
  for (bool buffering : {false, true}) {
    Session.OutputBuffering = buffering;
    Remote();
    EXPECT_TRUE(CarrierPresent());
    EXPECT_TRUE(TransmitReady());
    EXPECT_FALSE(DataReady());
    for (char c : std::string("ab\x07\xFE")) SendChar(c);
    EXPECT_EQ(Sent(), "ab\x07\xFE") << buffering;
    CallerTypes("\xFEq");
    EXPECT_EQ(ReceiveChar(), '\xFE');
    EXPECT_TRUE(DataReady());
    EXPECT_EQ(ReceiveChar(), 'q');
    EXPECT_FALSE(DataReady());
    DeinitFossil();
  }
}

TEST_F(FossilPortTest, FlowControlLeavesThePortWorking) {
  SetFlowControl();  // at start-up, before the port is opened
  Remote();
  SetFlowControl();
  SendChar('x');
  EXPECT_EQ(Sent(), "x");
}

TEST_F(FossilPortTest, CarrierGoesWhenTheCallerHangsUp) {
  Remote();
  EXPECT_TRUE(CarrierPresent());
  // Closes only the caller's sending half, which the door's end sees as the end of input.
  shutdown(caller_end, SHUT_WR);
  bool carrier = true;
  // The loss may take a moment to be noticed, so it is polled 2000 times with 1 ms between, about
  // two seconds at least before the test fails.
  for (int i = 0; i < 2000 && carrier; ++i) {
    carrier = CarrierPresent();
    if (carrier) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(carrier);
}

// A caller who takes nothing more: once the driver's buffer stays full, a
// transmit reports its time-out and the write ends there.
class TransmitErrorTest : public TerminalTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TransmitErrorTest, TimedOutTransmitEndsTheProcessWithExitCode7) {
  // Small socket buffers fill after few lines, since nobody reads the caller's end.
  int small = 4096;
  setsockopt(door_end, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(caller_end, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  Session.OutputBuffering = GetParam();
  Remote();
  fossil::SetStallLimitForTest(0);
  const std::string line(200, 'x');
  int writes = 0;
  EXPECT_EQ(ExitOf([&] {
              // The counter lives outside the lambda so that it survives the end of the process.
              // The limit of 100000 lines, 20 million characters, stops the loop if no time-out
              // ever comes.
              for (; writes < 100000; ++writes) PutText(0, 15, 0, line);
            }),
            7);
  // Some lines must get through first, and the end must come from a write, not from the loop
  // running out.
  EXPECT_GT(writes, 0);
  EXPECT_LT(writes, 100000);
  EXPECT_FALSE(proc::ErrorAddr().has_value());
}

// Runs the test once without and once with output buffering, the value GetParam returns.
INSTANTIATE_TEST_SUITE_P(OutputBuffering, TransmitErrorTest, ::testing::Bool());

}  // namespace
