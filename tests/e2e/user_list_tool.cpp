/*
 * Starts the userlist program that lies beside the door's binary as a child process and gathers
 * its exit code and what it wrote. Standard output goes to a file that is read once the child has
 * been waited for; standard error does the same, or is read from a pseudo-terminal while the child
 * runs. In that case the reading comes before the wait, so that the child cannot block on a full
 * terminal.
 */
#include "tests/e2e/user_list_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "tests/support/temp_dir.h"

extern char** environ;

ToolRun RunUserList(const std::string& dir, std::vector<std::string> arguments, bool terminal,
                    std::vector<std::string> settings) {
  const std::string tool = (std::filesystem::path(MIRABEX_BINARY).parent_path() / "userlist").string();
  arguments.insert(arguments.begin(), tool);
  // argv points into the strings of `arguments`, which must not change from here until the spawn.
  std::vector<char*> argv;
  for (std::string& s : arguments) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // Dropping the inherited SBBSCTRL also lets `settings` supply one without the name appearing
  // twice.
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("SBBSCTRL=")) envp.push_back(*e);
  for (std::string& s : settings) envp.push_back(s.data());
  envp.push_back(nullptr);
  const std::string out = dir + "/tool.out", err = dir + "/tool.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int master = -1, slave = -1;
  if (terminal) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return ToolRun{};
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    posix_spawn_file_actions_addclose(&actions, master);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ToolRun run;
  // While this process held the slave open, the master would never report the end, and the loop
  // below would run into its time limit.
  if (slave >= 0) close(slave);
  if (spawned == 0 && terminal) {
    // Until the tool has ended and closed its side (EIO), within 10 s.
    char buffer[4096];
    pollfd readable{master, POLLIN, 0};
    while (poll(&readable, 1, 10000) > 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      run.errors.append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (master >= 0) close(master);
  if (spawned != 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, the same code as one that did not start.
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = TempDir::Read(out);
  if (!terminal) run.errors = TempDir::Read(err);
  return run;
}
