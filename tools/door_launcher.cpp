// door_launcher: lets you try the door as a caller would, over telnet.
//
//   door_launcher [--port N] [--door PATH] [--board DIR] [--name "FIRST LAST"]...
//
// It listens on 127.0.0.1 (loopback only), port 2323 by default, and does for
// every connection what a board does before it starts a door:
//
//   1. it puts the caller's telnet client in character mode (IAC WILL ECHO,
//      IAC WILL SGA, IAC DO SGA, IAC WILL BINARY, IAC DO BINARY);
//   2. it gives the call the lowest free node number;
//   3. it writes the drop file DORINFO1.DEF into a fresh node directory
//      NODES/<node>: the board's name and sysop are kept from the
//      DORINFO1.DEF found in the board directory at start (if any), the port
//      line is COM1, ANSI on, 60 minutes left, and the caller is the next
//      name of the --name list, one after the other for the calls and then
//      from the first again (default JOHN SMITH, then JANE DOE, both users
//      of the example board), so that two callers are two people;
//   4. it starts the door in the board directory with the node number as its
//      argument, QU_DROPFILE naming the node's drop file, and the connection
//      as its line: the socket is descriptor 3 and QU_COM1=fd:3 (telnet
//      processing is on for sockets), QU_CONSOLE=none so that the doors draw
//      nothing on this terminal, standard input and output /dev/null.
//
// All nodes share the board directory as their working directory, as the
// door expects: mirabex.cfg, the user list, the message directory and the
// in-use semaphore MIRABEX.ON all live there, so a second caller who
// connects while the first is still in the door is told that it is in use
// on another node.
//
// Every connection and every door's end is logged, one line each, with the
// door's exit code. Ctrl-C ends the launcher; doors still running get the
// break (exit code 255).
//
// Default paths: the door is "mirabex" beside this program; the board is the
// current directory. After `make run`, `cd build/example-board &&
// ../door_launcher` serves the example board.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "kit/common/exit_codes.h"
#include "platform/fossil/telnet_bytes.h"

extern char** environ;

namespace {

constexpr int DefaultPort = 2323;
constexpr int LineDescriptor = 3;
constexpr int MaxNodes = 99;

struct Caller {
  std::string first;
  std::string last;
  std::string Name() const { return last.empty() ? first : first + " " + last; }
};

struct Options {
  int port = DefaultPort;
  std::string door;
  std::string board = ".";
  // The callers, one for each call in turn; empty until --name is given.
  std::vector<Caller> callers;
};

const Caller DefaultCallers[] = {{"JOHN", "SMITH"}, {"JANE", "DOE"}};

struct Board {
  std::string name = "MIRABEX BOARD";
  std::string sysop_first = "SYSOP";
  std::string sysop_last;
};

struct Node {
  int number = 0;
  std::string peer;
  std::time_t started = 0;
};

// The callers' names: the first word of each and the rest.
bool TakeNames(const std::string& value, std::vector<Caller>& callers) {
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t comma = value.find(',', start);
    if (comma == std::string::npos) comma = value.size();
    std::string name = value.substr(start, comma - start);
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) return false;
    const std::size_t blank = name.find(' ');
    Caller caller{name.substr(0, blank), blank == std::string::npos ? "" : name.substr(blank + 1)};
    while (!caller.last.empty() && caller.last.front() == ' ') caller.last.erase(0, 1);
    callers.push_back(caller);
    start = comma + 1;
  }
  return true;
}

const char Usage[] =
    "usage: door_launcher [--port N] [--door PATH] [--board DIR] [--name \"FIRST LAST\"]...\n"
    "  --port N     TCP port on 127.0.0.1 (default 2323; 0: any free one, logged)\n"
    "  --door PATH  the door program (default: mirabex beside this program)\n"
    "  --board DIR  the board directory: mirabex.cfg, user.lst, the message\n"
    "               directory; DORINFO1.DEF is written there (default: .)\n"
    "  --name NAME  the caller of a call; repeated, or a comma-separated list,\n"
    "               the calls take the names in turn (default JOHN SMITH,\n"
    "               then JANE DOE)\n"
    "Then: telnet 127.0.0.1 2323\n";

int self_pipe[2] = {-1, -1};
volatile sig_atomic_t stop_requested = 0;

void OnChild(int) {
  int saved = errno;
  char byte = 'c';
  [[maybe_unused]] ssize_t n = write(self_pipe[1], &byte, 1);
  errno = saved;
}

void OnStop(int) {
  stop_requested = 1;
  OnChild(0);
}

void Log(const std::string& line) {
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  std::cout << stamp << "  " << line << std::endl;
}

std::string ExitMeaning(int code) {
  const std::string_view words = exit_code::MeaningOf(code);
  if (!words.empty()) return std::string(words);
  return "run-time error " + std::to_string(code) + ", see PROG_ERR.LOG";
}

std::string DefaultDoor() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "mirabex";
  return (self.parent_path() / "mirabex").string();
}

enum class Parsed { Run, Help, Wrong };

Parsed ParseOptions(int argc, char** argv, Options& options) {
  options.door = DefaultDoor();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") return Parsed::Help;
    if (i + 1 >= argc) return Parsed::Wrong;
    std::string value = argv[++i];
    if (arg == "--port") {
      char* end = nullptr;
      long port = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || port < 0 || port > 65535) return Parsed::Wrong;
      options.port = static_cast<int>(port);
    } else if (arg == "--door") {
      options.door = value;
    } else if (arg == "--board") {
      options.board = value;
    } else if (arg == "--name") {
      if (!TakeNames(value, options.callers)) return Parsed::Wrong;
    } else {
      return Parsed::Wrong;
    }
  }
  if (options.callers.empty()) options.callers.assign(std::begin(DefaultCallers), std::end(DefaultCallers));
  return Parsed::Run;
}

// The board's name and sysop from a DORINFO1.DEF already in the board.
Board ReadBoard(const std::string& dir) {
  Board board;
  std::ifstream in(dir + "/DORINFO1.DEF", std::ios::binary);
  std::string lines[3];
  for (std::string& line : lines) {
    if (!std::getline(in, line)) return board;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  }
  board.name = lines[0];
  board.sysop_first = lines[1];
  board.sysop_last = lines[2];
  return board;
}

bool WriteWhole(const std::string& name, const std::string& content) {
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  return (close(fd) == 0) && ok;
}

// The drop file of a node, below the board.
std::string NodeDropFile(const Options& options, int node) {
  return (std::filesystem::path(options.board) / "NODES" / std::to_string(node) / "DORINFO1.DEF").string();
}

// Writes the call's DORINFO1.DEF into a fresh node directory, NODES/<node>
// under the board, as a board keeps one drop file per node; the door is
// told where it is (QU_DROPFILE), so each node's caller is his own.
bool WriteDropFile(const Options& options, const Board& board, int node, const Caller& caller) {
  std::string content;
  for (const std::string& line : {board.name, board.sysop_first, board.sysop_last, std::string("COM1"),
                                  std::string("38400 BAUD,N,8,1"), std::string("0"), caller.first, caller.last,
                                  std::string("Telnet"), std::string("1"), std::string("10"), std::string("60")})
    content += line + "\r\n";
  std::error_code ec;
  const std::filesystem::path node_dir = std::filesystem::path(NodeDropFile(options, node)).parent_path();
  std::filesystem::remove_all(node_dir, ec);
  std::filesystem::create_directories(node_dir, ec);
  return !ec && WriteWhole(NodeDropFile(options, node), content);
}

int Listen(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

int FreeNode(const std::map<pid_t, Node>& running) {
  for (int n = 1; n <= MaxNodes; ++n) {
    bool used = false;
    for (const auto& [pid, node] : running) used = used || node.number == n;
    if (!used) return n;
  }
  return 0;
}

// In the child: the connection becomes the door's line, then the door runs.
[[noreturn]] void StartDoor(const Options& options, int connection, int node) {
  using namespace fossil::telnet;
  static const unsigned char negotiation[] = {
      Iac, Will, OptEcho,  //
      Iac, Will, OptSuppressGoAhead,
      Iac, Do,   OptSuppressGoAhead,  //
      Iac, Will, OptBinary,
      Iac, Do,   OptBinary,  //
  };
  [[maybe_unused]] ssize_t sent = send(connection, negotiation, sizeof negotiation, MSG_NOSIGNAL);
  // The board's screen is cleared and the cursor put home before a door
  // starts, so the door's rows are the caller's rows on any terminal.
  static const char home[] = "\x1b[2J\x1b[H";
  sent = send(connection, home, sizeof home - 1, MSG_NOSIGNAL);

  signal(SIGPIPE, SIG_DFL);
  signal(SIGCHLD, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  if (connection != LineDescriptor) {
    dup2(connection, LineDescriptor);
    close(connection);
  } else {
    fcntl(LineDescriptor, F_SETFD, 0);
  }
  int null_fd = open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    if (null_fd > 2 && null_fd != LineDescriptor) close(null_fd);
  }
  if (chdir(options.board.c_str()) != 0) {
    std::perror("door_launcher: board directory");
    _exit(127);
  }
  setenv("QU_COM1", "fd:3", 1);
  setenv("QU_CONSOLE", "none", 1);
  setenv("QU_DROPFILE", NodeDropFile(options, node).c_str(), 1);
  std::string node_text = std::to_string(node);
  std::vector<char*> argv = {const_cast<char*>(options.door.c_str()), node_text.data(), nullptr};
  execv(options.door.c_str(), argv.data());
  std::perror(("door_launcher: " + options.door).c_str());
  _exit(127);
}

std::string PeerText(const sockaddr_in& peer) {
  char address[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
  return std::string(address) + ":" + std::to_string(ntohs(peer.sin_port));
}

void ReapDoors(std::map<pid_t, Node>& running) {
  int status = 0;
  pid_t pid;
  while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
    auto it = running.find(pid);
    std::string who = it == running.end() ? "pid " + std::to_string(pid) : "node " + std::to_string(it->second.number);
    long seconds = it == running.end() ? 0 : static_cast<long>(std::time(nullptr) - it->second.started);
    if (WIFEXITED(status)) {
      int code = WEXITSTATUS(status);
      Log(who + ": door ended with exit code " + std::to_string(code) + " (" + ExitMeaning(code) + ") after " +
          std::to_string(seconds) + " s");
    } else if (WIFSIGNALED(status)) {
      Log(who + ": door killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
          ")");
    }
    if (it != running.end()) running.erase(it);
  }
}

// The door and the board as absolute paths; false (with the reason on
// standard error) when the board is no directory or the door cannot run.
// A board without mirabex.cfg or user.lst is only noted: the door tells
// the caller itself.
bool CheckPlaces(Options& options) {
  std::error_code ec;
  options.door = std::filesystem::absolute(options.door, ec).string();
  options.board = std::filesystem::absolute(options.board, ec).lexically_normal().string();
  if (options.board.size() > 1 && options.board.back() == '/') options.board.pop_back();
  struct stat st {};
  if (stat(options.board.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::cerr << "door_launcher: " << options.board << " is not a directory\n";
    return false;
  }
  if (access(options.door.c_str(), X_OK) != 0) {
    std::cerr << "door_launcher: cannot run " << options.door << " (--door PATH)\n";
    return false;
  }
  for (const char* needed : {"mirabex.cfg", "user.lst"})
    if (access((options.board + "/" + needed).c_str(), F_OK) != 0)
      std::cerr << "door_launcher: note: " << options.board << " has no " << needed << "\n";
  return true;
}

// A door that ends wakes the loop through the self-pipe; Ctrl-C and SIGTERM
// stop it; a caller gone never kills the launcher by SIGPIPE.
bool CatchSignals() {
  if (pipe2(self_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("door_launcher: pipe");
    return false;
  }
  struct sigaction action {};
  action.sa_handler = OnChild;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &action, nullptr);
  action.sa_handler = OnStop;
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return true;
}

// The listening socket on 127.0.0.1, or -1 (said on standard error); the
// port it got goes into options.port, for --port 0.
int OpenListener(Options& options) {
  int listener = Listen(options.port);
  if (listener < 0) {
    std::cerr << "door_launcher: cannot listen on 127.0.0.1:" << options.port << ": " << std::strerror(errno) << "\n";
    return -1;
  }
  sockaddr_in bound{};
  socklen_t bound_size = sizeof bound;
  if (getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &bound_size) == 0)
    options.port = ntohs(bound.sin_port);
  return listener;
}

// One connection waiting on the listener: the lowest free node gets it, its
// drop file and a door of its own; a call no node can take is refused.
void TakeCall(int listener, const Options& options, const Board& board, std::map<pid_t, Node>& running) {
  static std::size_t calls = 0;
  sockaddr_in peer{};
  socklen_t peer_size = sizeof peer;
  int connection = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peer_size, SOCK_CLOEXEC);
  if (connection < 0) return;
  int node = FreeNode(running);
  const Caller& caller = options.callers[calls % options.callers.size()];
  if (node == 0 || !WriteDropFile(options, board, node, caller)) {
    Log(node == 0 ? "call from " + PeerText(peer) + " refused: every node is busy"
                  : "call from " + PeerText(peer) + " refused: cannot write " + NodeDropFile(options, node) + ": " +
                        std::strerror(errno));
    close(connection);
    return;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(listener);
    StartDoor(options, connection, node);
  }
  close(connection);
  if (pid < 0) {
    Log("call from " + PeerText(peer) + " dropped: fork failed: " + std::strerror(errno));
    return;
  }
  ++calls;
  running[pid] = Node{node, PeerText(peer), std::time(nullptr)};
  Log("node " + std::to_string(node) + ": call from " + PeerText(peer) + " as " + caller.Name() + ", door pid " +
      std::to_string(pid));
}

// Calls and ends of doors, until Ctrl-C or SIGTERM.
void ServeCalls(int listener, const Options& options, const Board& board, std::map<pid_t, Node>& running) {
  while (!stop_requested) {
    pollfd fds[2] = {{listener, POLLIN, 0}, {self_pipe[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      std::perror("door_launcher: poll");
      break;
    }
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (read(self_pipe[0], drain, sizeof drain) > 0) {
      }
      ReapDoors(running);
    }
    if (fds[0].revents & POLLIN) TakeCall(listener, options, board, running);
  }
}

// The doors still running get the break (SIGTERM), and each end is logged.
void StopDoors(std::map<pid_t, Node>& running) {
  if (running.empty()) return;
  Log("stopping: " + std::to_string(running.size()) + " door(s) still running get the break");
  for (const auto& [pid, node] : running) kill(pid, SIGTERM);
  while (!running.empty()) {
    int status = 0;
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0 && errno != EINTR) break;
    if (pid > 0) {
      auto it = running.find(pid);
      if (it != running.end()) {
        Log("node " + std::to_string(it->second.number) + ": door ended" +
            (WIFEXITED(status) ? " with exit code " + std::to_string(WEXITSTATUS(status)) + " (" +
                                     ExitMeaning(WEXITSTATUS(status)) + ")"
                               : " by signal " + std::to_string(WTERMSIG(status))));
        running.erase(it);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  switch (ParseOptions(argc, argv, options)) {
    case Parsed::Help:
      std::cout << Usage;
      return 0;
    case Parsed::Wrong:
      std::cerr << Usage;
      return 1;
    case Parsed::Run:
      break;
  }
  if (!CheckPlaces(options)) return 1;
  const Board board = ReadBoard(options.board);
  if (!CatchSignals()) return 2;
  const int listener = OpenListener(options);
  if (listener < 0) return 2;
  std::string callers;
  for (const Caller& caller : options.callers) callers += (callers.empty() ? "" : ", ") + caller.Name();
  Log("listening on 127.0.0.1:" + std::to_string(options.port) + "; door " + options.door + ", board " + options.board +
      ", callers in turn " + callers);

  std::map<pid_t, Node> running;
  ServeCalls(listener, options, board, running);
  close(listener);
  StopDoors(running);
  Log("stopped");
  return 0;
}
