// The sysop's program: the report on its input and the facts in its
// environment, nothing of the door's open files; its exit status and first
// error line; killed with what it started when it runs too long or the door
// can wait no longer. Real programs, with limits of milliseconds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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
  // Time enough for the shell to start and write both numbers on a busy
  // machine.
  run.LimitMs = 1000;
  const CommandEnd end = RunNotifyCommand(run);
  EXPECT_EQ(end.Way, CommandEnd::How::TimedOut);
  EXPECT_EQ(DescribeCommandEnd(end, 100), "killed after 0.1 s");
  EXPECT_EQ(DescribeCommandEnd(end, 10000), "killed after 10 s");
  EXPECT_TRUE(Gone(TempDir::Read("pid.txt")));
  // The background sleep was killed with its group; it is init's to reap.
  const pid_t child = std::stoi(TempDir::Read("child.txt"));
  std::string state;
  for (int i = 0; i < 200 && ::kill(child, 0) == 0; ++i) {
    state = TempDir::Read("/proc/" + std::to_string(child) + "/stat");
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

TEST_F(NotifyCommand, ItStartsWithTheDefaultSignals) {
  // The door ignores SIGPIPE and SIGXFSZ and blocks signals on its threads.
  // The program reads its own masks: a shell blocks signals of its own while
  // it waits for a command it started.
  struct sigaction ignore {
  }, old_pipe{}, old_size{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old_pipe);
  ::sigaction(SIGXFSZ, &ignore, &old_size);
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  const CommandEnd end =
      RunNotifyCommand(Run(Script("signals.sh", "exec grep -E '^Sig(Ign|Blk)' /proc/self/status > signals.txt\n")));
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::sigaction(SIGPIPE, &old_pipe, nullptr);
  ::sigaction(SIGXFSZ, &old_size, nullptr);
  EXPECT_EQ(DescribeCommandEnd(end, 10000), "exit 0");
  // "SigBlk:\tHEX\nSigIgn:\tHEX\n": a bit for each signal, 1 the lowest. The C
  // library keeps 32 and 33 for itself; what a program inherits there is
  // not the door's.
  const std::string masks = TempDir::Read("signals.txt");
  ASSERT_EQ(masks.size(), 2 * (8 + 16) + 2) << masks;
  const auto mask = [&](std::size_t at) { return std::stoull(masks.substr(at, 16), nullptr, 16) & ~(3ull << 31); };
  EXPECT_EQ(mask(8), 0u) << masks;
  EXPECT_EQ(mask(8 + 16 + 1 + 8), 0u) << masks;
}

TEST_F(NotifyCommand, ItDiesWithADoorKilledOutright) {
  ASSERT_EQ(::mkfifo("started", 0600), 0);
  const std::string path = Script("hang.sh", "echo $$ > started\nexec sleep 60\n");
  const CommandRun run = Run(path);
  const pid_t door = ::fork();
  ASSERT_GE(door, 0);
  if (door == 0) {
    RunNotifyCommand(run);
    ::_exit(0);
  }
  // The program has started once it writes its number.
  const std::string program = TempDir::Read("started");
  ASSERT_FALSE(program.empty());
  const int program_fd = static_cast<int>(::syscall(SYS_pidfd_open, std::stoi(program), 0u));
  ASSERT_GE(program_fd, 0);
  ::kill(door, SIGKILL);
  int status = 0;
  ::waitpid(door, &status, 0);
  pollfd ended{program_fd, POLLIN, 0};
  EXPECT_EQ(::poll(&ended, 1, 5000), 1) << "the program runs on without its door";
  ::kill(std::stoi(program), SIGKILL);
  ::close(program_fd);
}

}  // namespace
