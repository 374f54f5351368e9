// The delivery beside the run: each target's door-log line, and a delivery
// that is not done when the door can wait no longer, abandoned with its
// program killed. The door's clock is a fake one where the wait runs out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/notify/delivery.h"
#include "app/notify/synchronet_telegram.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace {

// The process state is reset on both sides of each test because it is global: the break requested
// in one test would otherwise cut short the wait in the next.
class DeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override { proc::ResetForTest(); }
  void TearDown() override { proc::ResetForTest(); }

  // The msgs directory has to exist before the delivery runs. The test later finds the telegram
  // for user 1 there as 0001.msg.
  PreparedTarget Telegram() {
    std::filesystem::create_directory("msgs");
    PreparedTarget target;
    target.Label = "synchronet:" + dir_.Path();
    target.What = TelegramDelivery{TelegramFile(dir_.Path(), 1), "Mirabex: report\r\n"};
    return target;
  }

  // Writes a shell script, makes it executable and wraps it as a command target. The label holds
  // the script's full path, which the expected log lines repeat.
  PreparedTarget Program(const std::string& body) {
    const std::string path = dir_.Path() + "/tell.sh";
    TempDir::Write(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    PreparedTarget target;
    target.Label = "command:" + path;
    CommandRun command;
    command.Path = path;
    // The scripts find cat, sleep and setsid through this PATH.
    command.Environment = {"PATH=/usr/bin:/bin"};
    command.Input = "Mirabex: report\r\n";
    target.What = std::move(command);
    return target;
  }

  // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone counts as
  // gone, so a process that has ended but has not been reaped still counts as present. stoi stops
  // at the line end that echo wrote after the number.
  static bool Gone(const std::string& pid_text) { return ::kill(std::stoi(pid_text), 0) != 0 && errno == ESRCH; }

  TempDir dir_;
};

TEST_F(DeliveryTest, EachTargetIsTriedAndOnlyFailuresAndTheProgramsEndAreLogged) {
  std::vector<PreparedTarget> targets;
  targets.push_back(Telegram());
  PreparedTarget envy;
  envy.Label = "envy:/srv/envy/data";
  envy.What = EnvyMailDelivery{dir_.Path() + "/missing/email.sqlite3", {}};
  targets.push_back(envy);
  PreparedTarget unprepared;
  unprepared.Label = "synchronet:X:\\DATA";
  // A target that could not be prepared carries its reason along, and the reason appears unchanged
  // in the log line.
  unprepared.What = UntriedDelivery{"cannot find X:\\DATA: no such drive"};
  targets.push_back(unprepared);
  targets.push_back(Program("cat > got.txt\n"));
  const std::vector<std::string> lines = FinishDelivery(StartDelivery(std::move(targets)));
  // Four targets give three lines, in the order of the targets: the telegram succeeded and is
  // passed over, while a program is logged even when it exits with 0.
  ASSERT_EQ(lines.size(), 3u);
  // rfind with position 0 tests only the start of the line, since the words after the path come
  // from SQLite.
  EXPECT_EQ(lines[0].rfind("notify envy:/srv/envy/data failed: " + dir_.Path() + "/missing/email.sqlite3: ", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[1], "notify synchronet:X:\\DATA failed: cannot find X:\\DATA: no such drive");
  EXPECT_EQ(lines[2], "notify command:" + dir_.Path() + "/tell.sh exit 0");
  // The successful telegram leaves no log line, so its file is the proof that it was delivered. In
  // the same way got.txt shows that the input reached the program.
  EXPECT_EQ(TempDir::Read("msgs/0001.msg"), "Mirabex: report\r\n");
  EXPECT_EQ(TempDir::Read("got.txt"), "Mirabex: report\r\n");
}

TEST_F(DeliveryTest, WhenTheWaitRunsOutTheProgramIsKilledAndTheDeliveryAbandoned) {
  FakeClock clock{2026, 12, 22, 10, 0, 0};
  clock.Install();
  std::vector<PreparedTarget> targets;
  // exec replaces the shell but keeps its process number, so pid.txt names the very process that
  // has to be killed.
  targets.push_back(Program("echo $$ > pid.txt\nexec sleep 60\n"));
  // Start and finish are separate calls here so that the test can wait in real time for the script
  // before the fake clock runs the wait out.
  auto delivery = StartDelivery(std::move(targets));
  // The program has started before the door gives up on it.
  for (int i = 0; i < 5000 && TempDir::Read("pid.txt").empty(); ++i) ::usleep(1000);
  const std::vector<std::string> lines = FinishDelivery(delivery);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "notify command:" + dir_.Path() + "/tell.sh killed: not done 3 s after the run's end");
  EXPECT_GE(clock.SteadyMs(), DeliveryEndWaitMs);
  EXPECT_TRUE(Gone(TempDir::Read("pid.txt")));
}

TEST_F(DeliveryTest, ABreakEndsTheWaitAtOnce) {
  FakeClock clock{2026, 12, 22, 10, 0, 0};
  clock.Install();
  std::vector<PreparedTarget> targets;
  targets.push_back(Program("exec sleep 60\n"));
  // The break is requested before the delivery starts, so the wait has to notice it without any
  // time passing.
  proc::RequestBreak();
  const std::vector<std::string> lines = FinishDelivery(StartDelivery(std::move(targets)));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "notify command:" + dir_.Path() + "/tell.sh killed: the door was told to end before it was done");
  // The fake steady clock starts at 0, and a single step of waiting would have moved it.
  EXPECT_EQ(clock.SteadyMs(), 0);
}

TEST_F(DeliveryTest, NothingTheProgramStartedOutlivesTheDoor) {
  // A background child, a daemon in a session of its own and double forks
  // whose middle process is gone at once: all still running when the
  // program itself ends.
  std::vector<PreparedTarget> targets;
  targets.push_back(
      Program("sleep 60 &\necho $! > child.txt\n"
              "setsid sleep 60 &\necho $! > daemon.txt\n"
              "(sleep 60 & echo $! > orphan.txt)\n"
              "setsid sh -c 'sleep 60 & echo $! > session_orphan.txt'\n"));
  // The program itself ends normally and is logged with exit 0. Its leftover processes are cleared
  // away without a line of their own.
  const std::vector<std::string> lines = FinishDelivery(StartDelivery(std::move(targets)));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "notify command:" + dir_.Path() + "/tell.sh exit 0");
  for (const char* file : {"child.txt", "daemon.txt", "orphan.txt", "session_orphan.txt"}) {
    const std::string pid = TempDir::Read(file);
    // An empty file would make stoi throw inside Gone, so the test stops here with the file's name
    // instead.
    ASSERT_FALSE(pid.empty()) << file;
    EXPECT_TRUE(Gone(pid)) << file << " " << pid;
  }
}

}  // namespace
