/*
 * Starts the `userlist` binary with posix_spawn and collects its exit code and what it wrote.
 * RunUserList waits for the end at once; StartedUserList keeps the pid until Finish() or the
 * destructor reaps it. Both use tool.out and tool.err in the caller's directory, truncated at each
 * start, so runs that overlap need directories of their own.
 */
#include "tests/e2e/user_list_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

pid_t SpawnUserList(const std::string& dir, std::vector<std::string> arguments, bool terminal,
                    std::vector<std::string> settings, ToolOutput output, int& master) {
  const std::string tool = (std::filesystem::path(MIRABEX_BINARY).parent_path() / "userlist").string();
  // Inserted before the pointers are taken, since it moves the strings that argv points into.
  arguments.insert(arguments.begin(), tool);
  std::vector<char*> argv;
  for (std::string& s : arguments) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("SBBSCTRL=")) envp.push_back(*e);
  // Added after the inherited entries, not in place of them: a name set in both is there twice.
  for (std::string& s : settings) envp.push_back(s.data());
  envp.push_back(nullptr);
  const std::string out = dir + "/tool.out", err = dir + "/tool.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int pipe_ends[2] = {-1, -1};
  if (output == ToolOutput::File) {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else if (output == ToolOutput::DevFull) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  } else {
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
    // With no reader left before the tool starts, its first write to standard output already
    // fails.
    close(pipe_ends[0]);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  }
  int slave = -1;
  if (terminal) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    posix_spawn_file_actions_addclose(&actions, master);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While this copy of the slave is open, the master never reports EIO, and the reading loop would
  // sit out its 10 s.
  if (slave >= 0) close(slave);
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);
  return spawned == 0 ? pid : -1;
}

}  // namespace

ToolRun RunUserList(const std::string& dir, std::vector<std::string> arguments, bool terminal,
                    std::vector<std::string> settings, ToolOutput output) {
  int master = -1;
  const pid_t pid = SpawnUserList(dir, std::move(arguments), terminal, std::move(settings), output, master);
  const bool spawned = pid > 0;
  ToolRun run;
  if (spawned && terminal) {
    // Until the tool has ended and closed its side (EIO), within 10 s.
    char buffer[4096];
    pollfd readable{master, POLLIN, 0};
    // Drained before waitpid, as a tool blocked on a full terminal buffer would not end. The 10 s
    // start anew with each read.
    while (poll(&readable, 1, 10000) > 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      run.errors.append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (master >= 0) close(master);
  if (!spawned) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // For the other outputs a tool.out in `dir` could only be an earlier run's.
  if (output == ToolOutput::File) run.output = TempDir::Read(dir + "/tool.out");
  if (!terminal) run.errors = TempDir::Read(dir + "/tool.err");
  return run;
}

StartedUserList::StartedUserList(const std::string& dir, std::vector<std::string> arguments) : dir_(dir) {
  int master = -1;
  pid_ = SpawnUserList(dir, std::move(arguments), false, {}, ToolOutput::File, master);
}

StartedUserList::~StartedUserList() {
  // A test that leaves early on a failed ASSERT still reaps its tool here.
  if (pid_ > 0 && !finished_) Finish();
}

ToolRun StartedUserList::Finish() {
  ToolRun run;
  if (pid_ <= 0 || finished_) return run;
  // A pid is waited for once; a second call returns code -1 and empty texts.
  finished_ = true;
  // Its end, seen through a pidfd, within 10 s; else it is killed.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  pollfd ended{pidfd, POLLIN, 0};
  const bool in_time = pidfd >= 0 && poll(&ended, 1, 10000) == 1;
  if (pidfd >= 0) close(pidfd);
  // Without a pidfd the tool counts as late too; the kill keeps waitpid from blocking.
  if (!in_time) kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  run.code = in_time && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = TempDir::Read(dir_ + "/tool.out");
  run.errors = TempDir::Read(dir_ + "/tool.err");
  return run;
}
