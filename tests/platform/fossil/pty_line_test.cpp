/*
 * Runs the driver over a pseudo-terminal and checks it from both ends: register calls on port 1 on
 * one side, reads and writes on the master descriptor on the other. Each test runs twice, with the
 * slave bound by its device path and by an open descriptor. The fixture holds its own slave
 * descriptor throughout, so terminal settings can be read whichever way the port was bound.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/fossil/driver.h"
#include "platform/testing.h"
#include "tests/platform/fossil/line_peer.h"

namespace {

using namespace fossil_test;

// A pseudo-terminal: the door's side is the slave, the caller the master.
class PtyLine : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    fossil::ResetDriverForTest();
    char name[256] = {};
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    slave_name_ = name;
  }
  void TearDown() override {
    // The driver lets go of the line first, while a descriptor it was given is still open.
    fossil::ResetDriverForTest();
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  // Binds port 1 by the device's name, or by the descriptor (the parameter).
  void Open() {
    bool by_path = GetParam();
    fossil::BindPortForTest(1, by_path ? slave_name_ : "fd:" + std::to_string(slave_));
    ASSERT_EQ(Call(0x1C, 1).ax, fossil::Signature);
  }
  void CloseMaster() {
    close(master_);
    // Keeps TearDown from closing the same number a second time.
    master_ = -1;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
};

TEST_P(PtyLine, CharactersBothWays) {
  Open();
  Send(1, "Hi\r\n\xFF");
  EXPECT_EQ(ReadPeer(master_, 5), "Hi\r\n\xFF") << "no output processing, no telnet";
  WritePeer(master_, "\r\x03\x13\xFF");
  EXPECT_EQ(Receive(1, 4), "\r\x03\x13\xFF") << "Enter, Ctrl-C and Ctrl-S are data";
  std::uint16_t status = Status(1);
  EXPECT_TRUE(status & fossil::StatusCarrier) << "a pty has no modem lines: carrier until hang-up";
  EXPECT_FALSE(status & fossil::StatusDataReady);
}

TEST_P(PtyLine, RawWhileOpenAndRestoredAtRelease) {
  termios before{};
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  // A slave already out of canonical mode would let the ICANON check below prove nothing.
  ASSERT_TRUE(before.c_lflag & ICANON);
  Open();
  termios during{};
  ASSERT_EQ(tcgetattr(slave_, &during), 0);
  EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(during.c_oflag & OPOST);
  Call(0x1D, 1);
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST_P(PtyLine, HangUpDropsTheCarrier) {
  Open();
  Send(1, "bye");
  EXPECT_EQ(ReadPeer(master_, 3), "bye");
  CloseMaster();
  EXPECT_TRUE(WaitForCarrierLoss(1));
  EXPECT_FALSE(Call(0x01, 1, 'x').ah() & 0x80);
}

TEST_P(PtyLine, FlowControlIsHarmlessWithoutModemLines) {
  // This call finds the port not yet open, the one after Open finds it open; output must pass
  // after both.
  Call(0x0F, 1, 0x02);
  Open();
  Call(0x0F, 1, 0x00);
  Send(1, "ok");
  EXPECT_EQ(ReadPeer(master_, 2), "ok");
}

INSTANTIATE_TEST_SUITE_P(ByPathAndByDescriptor, PtyLine, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "DevicePath" : "Descriptor"; });

}  // namespace
