#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kit/session/session_state.h"
#include "kit/terminal/fossil_port.h"
#include "kit/terminal/input.h"
#include "kit/terminal/output.h"
#include "tests/kit/terminal/terminal_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Clock(const dos::DateTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

using Drops = std::vector<std::pair<std::string, int>>;

struct WaitCase {
  const char* name;
  char (*read)();
};

class InactivityTest : public TerminalTest, public ::testing::WithParamInterface<WaitCase> {
 protected:
  // Waits from 10:00:50 with nothing arriving; records each value of the
  // countdown with the time it was first seen, and what reached the caller
  // by each wait with the time of that wait.
  int WaitFromTenFifty() {
    clock.Set(1994, 6, 1, 10, 0, 50);
    Session.LastFiveSecondSlot = 10;
    clock.on_wait = [this](int) {
      const int value = Session.InactivityCountdown;
      if (drops.empty() || drops.back().second != value) drops.emplace_back(Clock(clock.Now()), value);
      if (line_open) {
        if (std::string sent = Sent(); !sent.empty()) sent_at.emplace_back(Clock(clock.Now()), sent);
      }
    };
    return ExitOf(GetParam().read);
  }

  Drops drops;
  std::vector<std::pair<std::string, std::string>> sent_at;
};

// The first pair is the starting value and the others fall on minute boundaries, so the wait lasts
// 4 min 10 s in all.
const Drops ExampleDrops = {{"10:00:50", 5}, {"10:01:00", 4}, {"10:02:00", 3},
                            {"10:03:00", 2}, {"10:04:00", 1}, {"10:05:00", 0}};

TEST_P(InactivityTest, CallerIsWarnedAfterFourMinutesAndDroppedAfterFive) {
  Remote();
  EXPECT_EQ(WaitFromTenFifty(), 3);
  EXPECT_EQ(drops, ExampleDrops);
  // The warning bell at the fourth minute step, not a minute sooner or
  // later; the three bells at the fifth, then one second's pause (its wait
  // sees them) and the end.
  const std::vector<std::pair<std::string, std::string>> bells = {{"10:04:00", "\x07"}, {"10:05:00", "\x07\x07\x07"}};
  EXPECT_EQ(sent_at, bells);
  EXPECT_EQ(Clock(clock.Now()), "10:05:01");
  EXPECT_EQ(Session.MinutesLeft, 55);
  EXPECT_FALSE(proc::ErrorAddr().has_value());
}

// The wait sleeps until the next minute step: nothing wakes the door in
// between (a wait of a pass would need hundreds).
TEST_P(InactivityTest, TheWaitWakesOnlyWhenAStepIsDue) {
  Remote();
  EXPECT_EQ(WaitFromTenFifty(), 3);
  EXPECT_LE(clock.waits, 6);
}

// With the status line on, the five-second step has work: the wait wakes
// for each one, and for nothing in between.
TEST_P(InactivityTest, TheStatusLineWakesTheWaitEveryFiveSeconds) {
  Remote();
  Session.StatusLineOn = true;
  EXPECT_EQ(WaitFromTenFifty(), 3);
  EXPECT_EQ(drops, ExampleDrops);
  // From 10:00:50 to 10:05:00, and the pause of one second at the end.
  EXPECT_GE(clock.waits, 250 / 5);
  EXPECT_LE(clock.waits, 250 / 5 + 3);
}

TEST_P(InactivityTest, LocalSessionTimesOutWithoutBells) {
  Local();
  EXPECT_EQ(WaitFromTenFifty(), 3);
  EXPECT_EQ(drops, ExampleDrops);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Shown().find('\x07'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Reads, InactivityTest,
                         ::testing::Values(WaitCase{"GetKey", GetKey}, WaitCase{"ReadAnyKey", ReadAnyKey}),
                         [](const auto& info) { return std::string(info.param.name); });

// The caller's key arrives during a wait, which it ends.
void CallerSends(int caller_end, std::string_view bytes) {
  ASSERT_EQ(send(caller_end, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
}

TEST_F(TerminalTest, EveryWaitStartsTheCountdownAgain) {
  Remote();
  bool typed = false;
  clock.on_wait = [&](int) {
    if (typed || clock.SteadyMs() < 4 * 60000) return;
    CallerSends(caller_end, "k");  // just after the warning bell
    typed = true;
  };
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_EQ(Sent(), "\x07");
  EXPECT_EQ(Session.InactivityCountdown, 1);
  typed = false;
  clock.on_wait = [&](int) {
    if (typed || clock.SteadyMs() < 8 * 60000) return;
    CallerSends(caller_end, "m");
    typed = true;
  };
  EXPECT_EQ(GetKey(), 'm');
  EXPECT_EQ(Session.InactivityCountdown, 1);
  EXPECT_EQ(Sent(), "\x07");
}

// The write runs the watch, which charges a minute of session time but leaves the inactivity
// countdown at its full 5.
TEST_F(TerminalTest, InactivityCountsOnlyWhileWaiting) {
  Remote();
  clock.Advance(3 * 60000);
  PutText(0, 15, 0, "x");
  EXPECT_EQ(Session.MinutesLeft, 59);
  EXPECT_EQ(Session.InactivityCountdown, 5);
}

struct FirstWatchCase {
  int hour, minute;
  int exit_code;
  const char* sent;
};

class TimeLimitTest : public TerminalTest, public ::testing::WithParamInterface<FirstWatchCase> {};

// The stamp is hour * 60 + minute. At 10:00 it is 600, which differs from the initial 0, so the
// last minute is charged and the session ends before any text goes out. At 00:00 it is 0 as well,
// no new minute is seen and the text is sent.
TEST_P(TimeLimitTest, LastMinuteEndsAtTheFirstWatchUnlessItIsMidnight) {
  const FirstWatchCase& c = GetParam();
  Remote();
  clock.Set(1994, 6, 1, c.hour, c.minute, 0);
  Session.MinutesLeft = 1;
  Session.LastMinuteStamp = 0;  // as at start-up
  EXPECT_EQ(ExitOf([] { PutText(0, 15, 0, "Hello"); }), c.exit_code);
  EXPECT_EQ(Sent(), c.sent);
}

INSTANTIATE_TEST_SUITE_P(Clocks, TimeLimitTest,
                         ::testing::Values(FirstWatchCase{10, 0, 2, ""}, FirstWatchCase{0, 1, 2, ""},
                                           FirstWatchCase{0, 0, -1, "Hello"}));

// The watch compares stamps for a change and takes one minute however far apart they are. The
// second write sees the same stamp and takes nothing.
TEST_F(TerminalTest, MinutesThatPassUnwatchedAreNotMadeUp) {
  Remote();
  clock.Advance(5 * 60000);
  PutText(0, 15, 0, "a");
  PutText(0, 15, 0, "b");
  EXPECT_EQ(Session.MinutesLeft, 59);
  EXPECT_EQ(Session.LastMinuteStamp, 10 * 60 + 5);
}

TEST_F(TerminalTest, TimeRunsOutInTheMiddleOfAWait) {
  Remote();
  Session.MinutesLeft = 2;
  EXPECT_EQ(ExitOf(GetKey), 2);
  EXPECT_EQ(Session.MinutesLeft, 0);
  EXPECT_EQ(clock.SteadyMs(), 2 * 60000);
  EXPECT_EQ(Sent(), "");
}

// The line drops after the write has begun: every character still goes
// out, and the watch at the end of the write notices.
TEST_F(TerminalTest, CarrierLostDuringAWriteIsNoticedWhenTheWriteEnds) {
  Remote();
  const std::string text(120, 'x');
  // Counting restarts here so that clock reads made during the set-up do not shift which read the
  // hook acts on.
  clock.reads = 0;
  std::string before_hangup;
  clock.on_read = [&](int read) {
    if (read != 2) return;
    before_hangup = Sent();  // what the caller got before hanging up
    shutdown(caller_end, SHUT_WR);
    // The loss of the line is noticed with a delay, so this waits up to about two seconds of real
    // time before the watch goes on to its carrier check.
    for (int i = 0; i < 2000 && CarrierPresent(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  EXPECT_EQ(ExitOf([&] { PutLine(0, 15, 0, text); }), 1);
  EXPECT_EQ(clock.reads, 2);  // the watch ran at the start and at the end only
  EXPECT_EQ(before_hangup, text + "\r\n");
  EXPECT_EQ(ScreenRow(1), text.substr(0, 80));
  EXPECT_EQ(ScreenRow(2), text.substr(80));
}

// The second read falls before the text, so not even a colour sequence reaches the caller,
// although the new foreground is already recorded in Session.
TEST_F(TerminalTest, CarrierLostBeforeAColourChangeStopsTheWrite) {
  Remote();
  clock.reads = 0;
  clock.on_read = [this](int read) {
    if (read != 2) return;
    shutdown(caller_end, SHUT_WR);
    for (int i = 0; i < 2000 && CarrierPresent(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  EXPECT_EQ(ExitOf([] { PutText(0, 14, 0, "never"); }), 1);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Session.CurrentForeground, 14);
}

// One watch that sees a new five-second slot and a new minute with the
// line gone: the five-second step (the RAXIT semaphore) comes first, then
// the minute (the last minute used up), then the carrier.
struct StepOrderCase {
  bool raxit;
  int minutes_left;
  int exit_code;
};

class WatchStepOrderTest : public TerminalTest, public ::testing::WithParamInterface<StepOrderCase> {};

TEST_P(WatchStepOrderTest, FiveSecondStepThenMinuteThenCarrier) {
  const StepOrderCase& c = GetParam();
  TempDir dir;
  if (c.raxit) TempDir::Write("RAXIT1.BAT", "");
  Session.IsRa10x = true;
  Session.RaxitCheckOn = true;
  Session.NodeTwoDigit = "01";
  Remote();
  shutdown(caller_end, SHUT_WR);
  for (int i = 0; i < 2000 && CarrierPresent(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_FALSE(CarrierPresent());
  // One call now crosses both limits: 65 seconds past the hour is slot 13, and the minute stamp
  // moves from 600 to 601.
  clock.Set(1994, 6, 1, 10, 1, 5);
  Session.MinutesLeft = static_cast<std::int16_t>(c.minutes_left);
  EXPECT_EQ(ExitOf(WatchSession), c.exit_code);
  EXPECT_EQ(Session.LastFiveSecondSlot, 13);
  // A RAXIT end leaves the old stamp, which proves that the minute step had not run yet.
  EXPECT_EQ(Session.LastMinuteStamp, c.raxit ? 10 * 60 : 10 * 60 + 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, WatchStepOrderTest,
                         ::testing::Values(StepOrderCase{true, 1, 8}, StepOrderCase{false, 1, 2},
                                           StepOrderCase{false, 60, 1}));

// With the socket shut down a remote session would end with 1. Here the write returns and the text
// is on the screen.
TEST_F(TerminalTest, LocalSessionIgnoresTheLine) {
  Local();
  shutdown(caller_end, SHUT_RDWR);
  EXPECT_EQ(ExitOf([] { PutLine(0, 15, 0, "still here"); }), -1);
  EXPECT_EQ(ScreenRow(1), "still here");
}

}  // namespace
