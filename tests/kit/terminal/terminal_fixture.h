// A session with the caller on one end of a socket pair, the local console
// kept in the screen buffer with its bytes copied to a pipe, and a fake
// clock at 10:00:00.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "kit/session/session_state.h"
#include "kit/terminal/fossil_port.h"
#include "platform/console/console.h"
#include "platform/fossil/driver.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/video/video.h"
#include "platform/wiring/wiring.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fresh_session.h"

// A fake clock that can also act each time the time is read.
class WatchedClock : public FakeClock {
 public:
  using FakeClock::FakeClock;
  dos::DateTime Now() override {
    ++reads;
    if (on_read) on_read(reads);
    return FakeClock::Now();
  }
  std::function<void(int)> on_read;
  int reads = 0;
};

inline std::string Esc(std::string_view rest) { return "\x1B" + std::string(rest); }

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wiring::Connect();  // as at start-up
    clock.Install();

    fossil::ResetDriverForTest();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    door_end = pair[0];
    caller_end = pair[1];
    fossil::BindPortForTest(0, "fd:" + std::to_string(door_end) + ",raw");

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    local_read = pipe_fds[0];
    local_write = pipe_fds[1];
    fcntl(local_read, F_SETFL, O_NONBLOCK);
    FreshSession(local_write);
    Session.VideoSegment = 0xB800;  // as the start-up finds a colour adapter
    Session.VideoOffset = 0;
    Session.MinutesLeft = 60;
    // The watch has already seen 10:00:00.
    Session.LastMinuteStamp = 10 * 60;
    Session.LastFiveSecondSlot = 0;
  }

  void TearDown() override {
    fossil::ResetDriverForTest();
    console::ResetConsoleForTest(-1);
    keyboard::ResetKeyboardForTest();
    close(door_end);  // the driver leaves a descriptor it was given open
    close(caller_end);
    close(local_read);
    close(local_write);
  }

  // A caller on the line; the port is opened.
  void Remote(bool ansi = true) {
    Session.LocalMode = false;
    Session.AnsiMode = ansi;
    ASSERT_TRUE(InitFossil());
    line_open = true;
  }
  void Local(bool ansi = true) {
    Session.LocalMode = true;
    Session.AnsiMode = ansi;
    ASSERT_TRUE(InitFossil());
  }

  // Waits (on the driver's writer, not on time) until everything the door
  // transmitted has reached the line, then takes what the caller received.
  std::string Sent() {
    if (line_open) {
      for (int i = 0; i < 2000; ++i) {
        fossil::Registers regs;
        regs.set_ah(0x03);
        regs.dx = 0;
        fossil::Interrupt14(regs);
        if ((regs.ax & fossil::StatusEmpty) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    std::string got;
    char buffer[4096];
    for (;;) {
      ssize_t n = recv(caller_end, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  // The bytes written to the local console so far.
  std::string Shown() {
    console::Flush();
    std::string got;
    char buffer[4096];
    for (;;) {
      ssize_t n = read(local_read, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  // The caller types: the bytes go on the line, and the call returns once
  // the driver reports them waiting.
  void CallerTypes(std::string_view bytes) {
    ASSERT_EQ(send(caller_end, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    for (int i = 0; i < 2000 && !DataReady(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(DataReady());
  }

  // Characters of a local screen row (1-25), trailing blanks removed.
  static std::string ScreenRow(int row) {
    const std::uint8_t* cells = video::ScreenBuffer() + (row - 1) * video::Columns * 2;
    std::string text;
    for (int c = 0; c < video::Columns; ++c) text += static_cast<char>(cells[c * 2]);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  static void PutOnScreen(int row, std::string_view text) {
    std::uint8_t* cells = video::ScreenBuffer() + (row - 1) * video::Columns * 2;
    for (std::size_t i = 0; i < text.size(); ++i) {
      cells[i * 2] = static_cast<std::uint8_t>(text[i]);
      cells[i * 2 + 1] = 0x1F;
    }
  }

  // Runs `body` and gives the exit code it ended the process with, or -1
  // when it returned.
  template <class Body>
  static int ExitOf(Body body) {
    try {
      body();
    } catch (const proc::ProcessEnd&) {
      return proc::ExitCode();
    }
    return -1;
  }

  WatchedClock clock{1994, 6, 1, 10, 0, 0};
  int door_end = -1;
  int caller_end = -1;
  int local_read = -1;
  int local_write = -1;
  bool line_open = false;
};
