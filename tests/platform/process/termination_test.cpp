#include "platform/process/termination.h"

#include <unistd.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "platform/console/console.h"
#include "platform/testing.h"
#include "platform/wiring/wiring.h"

namespace {

int procedure_runs = 0;
int nested_code = 0;

void CountingProcedure() { ++procedure_runs; }

void ProcedureThatFails() {
  ++procedure_runs;
  proc::RunError(101);
}

void ProcedureThatEndsAgain() {
  ++procedure_runs;
  proc::EndProcess(nested_code);
}

class Termination : public ::testing::Test {
 protected:
  void SetUp() override {
    proc::ResetForTest();
    procedure_runs = 0;
  }
  void TearDown() override { proc::ResetForTest(); }
};

TEST_F(Termination, NormalEndRunsTheExitProcedureOnceWithCodeZero) {
  proc::SetExitProcedure(CountingProcedure);
  EXPECT_EQ(proc::RunProgram([] {}), 0);
  EXPECT_EQ(procedure_runs, 1);
  EXPECT_EQ(proc::GetExitProcedure(), nullptr);
}

TEST_F(Termination, AnEndFromDeepInsideReturnsItsCode) {
  proc::SetExitProcedure(CountingProcedure);
  EXPECT_EQ(proc::RunProgram([] { proc::EndProcess(4); }), 4);
  EXPECT_EQ(procedure_runs, 1);
  EXPECT_FALSE(proc::ErrorAddr().has_value());
}

TEST_F(Termination, AnEndDuringTheShutdownDoesNotRunItAgain) {
  nested_code = 7;
  proc::SetExitProcedure(ProcedureThatEndsAgain);
  EXPECT_EQ(proc::RunProgram([] { proc::EndProcess(1); }), 7);
  EXPECT_EQ(procedure_runs, 1);
}

TEST_F(Termination, RunTimeErrorCarriesNumberAndAddress) {
  int code = proc::RunProgram([] { proc::IoCheck(103); });
  EXPECT_EQ(code, 103);
  ASSERT_TRUE(proc::ErrorAddr().has_value());
  // The address lies inside the program image: not both halves zero.
  EXPECT_NE(proc::ErrorAddr()->segment | proc::ErrorAddr()->offset, 0);
}

TEST_F(Termination, TwoPlacesGiveTwoAddresses) {
  proc::ErrorAddress first{}, second{};
  try {
    proc::IoCheck(2);
  } catch (const proc::ProcessEnd&) {
    first = *proc::ErrorAddr();
  }
  try {
    proc::RunError(3);
  } catch (const proc::ProcessEnd&) {
    second = *proc::ErrorAddr();
  }
  EXPECT_TRUE(first.segment != second.segment || first.offset != second.offset);
}

TEST_F(Termination, IoCheckOfZeroDoesNothing) { EXPECT_NO_THROW(proc::IoCheck(0)); }

TEST_F(Termination, AnEndAfterAnErrorClearsTheAddress) {
  try {
    proc::RunError(5);
  } catch (const proc::ProcessEnd&) {
  }
  try {
    proc::EndProcess(0);
  } catch (const proc::ProcessEnd&) {
  }
  EXPECT_FALSE(proc::ErrorAddr().has_value());
  EXPECT_EQ(proc::ExitCode(), 0);
}

TEST_F(Termination, SigintIsABreakEndingWith255) {
  proc::SetExitProcedure(CountingProcedure);
  int code = proc::RunProgram([] {
    std::raise(SIGINT);
    for (;;) proc::PollBreak();
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(procedure_runs, 1);
}

TEST_F(Termination, SigtermIsABreakToo) {
  int code = proc::RunProgram([] {
    std::raise(SIGTERM);
    proc::PollBreak();
  });
  EXPECT_EQ(code, 255);
}

TEST_F(Termination, SighupIsRecordedAsHangup) {
  int code = proc::RunProgram([] {
    std::raise(SIGHUP);
    if (proc::HangupSeen()) proc::EndProcess(1);
  });
  EXPECT_EQ(code, 1);
}

// Each of the signals that end the door is remembered after the break it
// raised has been taken, so that waits with no end of their own give up.
TEST_F(Termination, TheSignalsThatEndTheDoorAreRemembered) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    proc::ResetForTest();
    EXPECT_FALSE(proc::EndSignalled());
    std::raise(signal_number);
    EXPECT_EQ(proc::RunProgram([] { proc::PollBreak(); }), signal_number == SIGHUP ? 0 : 255);
    EXPECT_TRUE(proc::EndSignalled()) << signal_number;
  }
  proc::ResetForTest();
}

// The board's SIGTERM right after a hang-up: the break arrives while the
// end with code 1 runs its exit procedure, whose first console write polls
// it. The exit procedure still runs to its end and the code stays 1.
bool procedure_finished = false;
void ProcedureThatPollsABreak() {
  ++procedure_runs;
  std::raise(SIGTERM);
  proc::PollBreak();
  procedure_finished = true;
}

TEST_F(Termination, ABreakDuringTheExitProcedureNeverCutsItShort) {
  procedure_finished = false;
  proc::SetExitProcedure(ProcedureThatPollsABreak);
  EXPECT_EQ(proc::RunProgram([] { proc::EndProcess(1); }), 1);
  EXPECT_EQ(procedure_runs, 1);
  EXPECT_TRUE(procedure_finished);
}

// The handlers are installed before main: a signal before RunProgram is a
// break, not the death of the process (which would end this test program).
TEST_F(Termination, ASignalBeforeTheProgramRunsIsABreak) {
  std::raise(SIGTERM);
  EXPECT_TRUE(proc::BreakPending());
  EXPECT_EQ(proc::RunProgram([] { proc::PollBreak(); }), 255);
}

TEST_F(Termination, ExitCodeIsReturnedInEightBits) {
  EXPECT_EQ(proc::RunProgram([] { proc::EndProcess(256 + 9); }), 9);
}

TEST_F(Termination, AnErrorLeftByTheExitProcedureIsToldOnTheLocalConsole) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  console::ResetConsoleForTest(fds[1]);
  wiring::Connect();  // as the start-up does: the line goes to the local console
  proc::SetExitProcedure(ProcedureThatFails);
  EXPECT_EQ(proc::RunProgram([] { proc::EndProcess(1); }), 101);
  console::Flush();
  console::ResetConsoleForTest(-1);
  ::close(fds[1]);
  char buffer[128];
  const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
  ::close(fds[0]);
  ASSERT_GT(n, 0);
  const std::string line(buffer, static_cast<std::size_t>(n));
  EXPECT_EQ(line.rfind("Runtime error 101 at ", 0), 0u) << line;
  EXPECT_EQ(line.substr(line.size() - 3), ".\r\n");
  EXPECT_EQ(procedure_runs, 1);
}

}  // namespace
