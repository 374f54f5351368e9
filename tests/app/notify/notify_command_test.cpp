// The sysop's program: the report on its input and the facts in its
// environment, nothing of the door's open files; its exit status and first
// error line; killed with what it started when it runs too long or the door
// can wait no longer. Real programs, with limits of milliseconds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/notify/notify_command.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// The scripts leave their results in files under relative names and the tests read them back by
// the same names, so the program has to run in the test's own working directory.
class NotifyCommand : public ::testing::Test {
 protected:
  // The #! line and the execute bits let the file be started by its path alone, with no shell
  // named in the CommandRun.
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = dir_.Path() + "/" + name;
    TempDir::Write(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
  }

  // PATH is among the variables because the scripts call cat and sleep by bare name. The time
  // limit and the cancel descriptor keep their defaults; a test that needs others sets them on the
  // returned value.
  CommandRun Run(const std::string& path, std::string input = "report\r\n") {
    CommandRun run;
    run.Path = path;
    run.Environment = {"PATH=/usr/bin:/bin", "MIRABEX_NEW_USER=Roy Batty", "MIRABEX_FINDINGS=3"};
    run.Input = std::move(input);
    return run;
  }

  // Whether the process is gone (not even a zombie left).
  static bool Gone(const std::string& pid_text) {
    // The text comes from the shell's echo and ends in a line feed, where stoi stops. Text with no
    // number in it makes stoi throw, which fails the test.
    const pid_t pid = std::stoi(pid_text);
    // Signal 0 sends nothing and only asks whether the process exists. A zombie still exists, so
    // ESRCH means that it has been reaped too.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
  }

  TempDir dir_;
};

TEST_F(NotifyCommand, TheReportIsOnItsInputTheFactsInItsEnvironmentAndNoDoorFileIsOpen) {
  // A descriptor of the door's that is not close-on-exec, as a board's line is.
  const int door_fd = ::open("/dev/null", O_RDONLY);
  // dup2 clears close-on-exec on the copy whatever door_fd has, so 37 reaches the program unless
  // RunNotifyCommand sees to it. The script looks for that very number.
  ASSERT_GE(::dup2(door_fd, 37), 0);
  const std::string path = Script("tell.sh",
                                  "cat > input.txt\n"
                                  "echo \"$MIRABEX_NEW_USER|$MIRABEX_FINDINGS\" > env.txt\n"
                                  "if [ -e /proc/self/fd/37 ]; then echo open > leaked.txt; fi\n"
                                  "echo to the caller\n");
  // cat ends only at the end of its input, so the script can exit by itself only if the writing
  // end is closed once the report is written.
  const CommandEnd end = RunNotifyCommand(Run(path, "Mirabex: new user Roy Batty\r\n\r\nChecked\r\n"));
  ::close(37);
  ::close(door_fd);
  EXPECT_EQ(end.Way, CommandEnd::How::Exited);
  EXPECT_EQ(DescribeCommandEnd(end, 10000), "exit 0");
  EXPECT_EQ(TempDir::Read("input.txt"), "Mirabex: new user Roy Batty\r\n\r\nChecked\r\n");
  EXPECT_EQ(TempDir::Read("env.txt"), "Roy Batty|3\n");
  EXPECT_FALSE(std::filesystem::exists("leaked.txt"));
}

TEST_F(NotifyCommand, AFailureGivesItsExitStatusAndTheFirstLineOfItsErrors) {
  const std::string path = Script("fail.sh", "echo 'no such area: local_sysop' >&2\necho second >&2\nexit 3\n");
  const CommandEnd end = RunNotifyCommand(Run(path));
  EXPECT_EQ(DescribeCommandEnd(end, 10000), "exit 3: no such area: local_sysop");
  // $$ is the shell's own process ID, so the script dies of SIGSEGV, 11 on Linux, and has no exit
  // status to report.
  const std::string killed = Script("die.sh", "kill -SEGV $$\n");
  EXPECT_EQ(DescribeCommandEnd(RunNotifyCommand(Run(killed)), 10000), "ended by signal 11");
}

TEST_F(NotifyCommand, AProgramThatCannotStartSaysWhy) {
  // Written without Script, so the file has no execute bit and exec refuses it, even for root.
  TempDir::Write("plain.txt", "not a program");
  EXPECT_EQ(DescribeCommandEnd(RunNotifyCommand(Run(dir_.Path() + "/plain.txt")), 10000),
            "not started: Permission denied");
  EXPECT_EQ(DescribeCommandEnd(RunNotifyCommand(Run(dir_.Path() + "/missing")), 10000),
            "not started: No such file or directory");
}

TEST_F(NotifyCommand, OneThatHangsIsKilledAtItsLimitWithWhatItStarted) {
  const std::string path = Script("hang.sh", "echo $$ > pid.txt\nsleep 60 &\necho $! > child.txt\nwait\n");
  CommandRun run = Run(path);
  // Short for the test's sake, but the shell must have written both process IDs by then, as the
  // checks below read them.
  run.LimitMs = 100;
  const CommandEnd end = RunNotifyCommand(run);
  EXPECT_EQ(end.Way, CommandEnd::How::TimedOut);
  EXPECT_EQ(DescribeCommandEnd(end, run.LimitMs), "killed after 0.1 s");
  // The seconds come from the argument and not from the end itself: the same end reads 0.1 s with
  // 100 and 10 s with 10000.
  EXPECT_EQ(DescribeCommandEnd(end, 10000), "killed after 10 s");
  // The shell is the direct child, so it must be reaped before RunNotifyCommand returns; no
  // waiting is allowed for here.
  EXPECT_TRUE(Gone(TempDir::Read("pid.txt")));
  // The background sleep was killed with its group; it is init's to reap.
  const pid_t child = std::stoi(TempDir::Read("child.txt"));
  std::string state;
  // Up to 200 turns of about 1 ms, left early once the process is gone or a zombie.
  for (int i = 0; i < 200 && ::kill(child, 0) == 0; ++i) {
    state = TempDir::Read("/proc/" + std::to_string(child) + "/stat");
    // The state letter in /proc's stat follows the program's name in parentheses, so the search
    // includes the closing one.
    if (state.find(") Z") != std::string::npos) break;
    ::usleep(1000);
  }
  EXPECT_TRUE(::kill(child, 0) != 0 || state.find(") Z") != std::string::npos) << state;
}

TEST_F(NotifyCommand, TheDoorsCancelKillsItAtOnce) {
  int cancel[2];
  ASSERT_EQ(::pipe(cancel), 0);
  // The byte is in the pipe before the run starts, so the cancel descriptor is readable from the
  // first wait on.
  ASSERT_EQ(::write(cancel[1], "x", 1), 1);
  CommandRun run = Run(Script("hang.sh", "echo $$ > pid.txt\nexec sleep 60\n"));
  run.CancelFd = cancel[0];
  const auto start = std::chrono::steady_clock::now();
  const CommandEnd end = RunNotifyCommand(run);
  // Far below the 60 seconds of the sleep, yet wide enough for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(DescribeCommandEnd(end, 10000), "killed: the door could wait no longer");
  ::close(cancel[0]);
  ::close(cancel[1]);
}

TEST_F(NotifyCommand, AProgramThatReadsNoInputIsNotWaitedForOnIt) {
  // 1 << 20 is 1,048,576 bytes, more than a Linux pipe holds by default (65,536). The write can't
  // complete with no reader, and neither a blocked write nor a broken pipe may change the plain
  // exit 0.
  const CommandEnd end = RunNotifyCommand(Run(Script("quiet.sh", "exit 0\n"), std::string(1 << 20, 'x')));
  EXPECT_EQ(DescribeCommandEnd(end, 10000), "exit 0");
}

}  // namespace
