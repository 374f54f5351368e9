// The user-list tool as a tool: it stops when told, and says so; a write
// that fails and a list it cannot read to its end are exit 2, never an
// abort.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/app/user_base/board_bases.h"
#include "tests/e2e/board_test.h"
#include "tests/e2e/user_list_tool.h"

namespace {

class UserListToolTest : public BoardTest {};

// A watch on a directory's events, set before the tool starts: Await waits
// (up to 10 s) for an event whose file name `wanted` takes.
class DirectoryWatch {
 public:
  DirectoryWatch(const std::string& dir, std::uint32_t mask) : fd_(inotify_init1(IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, dir.c_str(), mask) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~DirectoryWatch() {
    if (fd_ >= 0) close(fd_);
  }
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;
  bool Watching() const { return fd_ >= 0; }

  template <typename Wanted>
  bool Await(Wanted wanted) {
    alignas(inotify_event) char events[sizeof(inotify_event) + NAME_MAX + 1];
    pollfd ready{fd_, POLLIN, 0};
    while (poll(&ready, 1, 10000) == 1) {
      const ssize_t got = read(fd_, events, sizeof events);
      if (got <= 0) return false;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (wanted(event->len > 0 ? std::string_view(event->name) : std::string_view())) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }

 private:
  int fd_;
};

// The tool waits on a source that is a FIFO whose writer says no more: Ctrl-C
// and SIGTERM end it there, with exit 2 and a word.
TEST_F(UserListToolTest, CtrlCAndSigtermStopIt) {
  const struct {
    int Signal;
    const char* Said;
  } cases[] = {{SIGINT, "userlist: stopped by Ctrl-C (SIGINT)\n"}, {SIGTERM, "userlist: stopped by SIGTERM\n"}};
  for (const auto& c : cases) {
    const std::string source = board.PathOf("users.fifo");
    unlink(source.c_str());
    ASSERT_EQ(mkfifo(source.c_str(), 0600), 0);
    StartedUserList tool(board.Dir(), {"make", source, board.PathOf("user.lst")});
    ASSERT_GT(tool.Pid(), 0);
    // Opened once the tool has opened its end; the line is never ended.
    const int writer = open(source.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "1|Roy", 5), 5);
    kill(tool.Pid(), c.Signal);
    const ToolRun run = tool.Finish();
    close(writer);
    EXPECT_EQ(run.code, 2) << c.Said;
    EXPECT_EQ(run.errors, c.Said);
  }
}

// An import stopped while it writes the new list takes the list's temporary
// file with it and leaves the old list as it was. The signal comes as the
// temporary file appears (the directory is watched for it). The base is one
// the import reads slowly: its users a view that SQLite makes again for each
// page of them, so that the import is far from done when the signal comes.
TEST_F(UserListToolTest, AnImportStoppedBySignalLeavesNoTemporaryFile) {
  {
    fixture::Database db(board.PathOf("users.sqlite3"));
    db.Exec(fixture::EnvyDetailsTable);
    db.Exec(
        "CREATE VIEW users AS WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < 30000) "
        "SELECT id, 'user' || id AS username FROM n");
  }
  board.Write("user.lst", "the old list");
  DirectoryWatch watch(board.Dir(), IN_CREATE);
  ASSERT_TRUE(watch.Watching());
  StartedUserList tool(board.Dir(), {"import", "envy", board.PathOf("users.sqlite3"), board.PathOf("user.lst")});
  ASSERT_GT(tool.Pid(), 0);
  ASSERT_TRUE(watch.Await([](std::string_view name) { return name.starts_with(".user.lst."); }));
  kill(tool.Pid(), SIGTERM);
  const ToolRun run = tool.Finish();
  ASSERT_EQ(run.code, 2) << "the import ended before the signal: " << run.output;
  EXPECT_EQ(run.errors, "userlist: stopped by SIGTERM\n");
  for (const auto& entry : std::filesystem::directory_iterator(board.Dir()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".user.lst.")) << entry.path();
  EXPECT_EQ(board.Read("user.lst"), "the old list");
}

// A list made from a text source is written as the import writes it: the
// tool stopped while it writes leaves the old list (and no temporary file),
// or, done before the signal came, the new list whole; never a list cut
// short, which a door would stop at with I/O error 100. The signal comes as
// the tool opens its output (the directory is watched for it).
TEST_F(UserListToolTest, AMakeStoppedBySignalLeavesTheOldListOrTheNewWhole) {
  constexpr int Users = 32767;
  std::string source;
  for (int n = 1; n <= Users; ++n) {
    const std::string id = std::to_string(n);
    source += id + "|USER" + id + "|Real Name " + id + "|" + id + " Main Street|555-" + id + "\n";
  }
  board.Write("users.txt", source);
  board.Write("user.lst", "the old list");
  DirectoryWatch watch(board.Dir(), IN_CREATE | IN_OPEN);
  ASSERT_TRUE(watch.Watching());
  StartedUserList tool(board.Dir(), {"make", board.PathOf("users.txt"), board.PathOf("user.lst")});
  ASSERT_GT(tool.Pid(), 0);
  ASSERT_TRUE(watch.Await([](std::string_view name) { return name == "user.lst" || name.starts_with(".user.lst."); }));
  kill(tool.Pid(), SIGTERM);
  const ToolRun run = tool.Finish();
  // Stopped (even just after the new list took the old one's place), or
  // done.
  if (run.code == 2) {
    EXPECT_EQ(run.errors, "userlist: stopped by SIGTERM\n");
  } else {
    EXPECT_EQ(run.code, 0) << run.errors;
  }
  const std::string list = board.Read("user.lst");
  const bool new_list_whole = list.size() == std::size_t{Users} * 585;
  EXPECT_TRUE(new_list_whole || (run.code == 2 && list == "the old list")) << "a list of " << list.size() << " bytes";
  for (const auto& entry : std::filesystem::directory_iterator(board.Dir()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".user.lst.")) << entry.path();
}

// `| head -1` and `> /dev/full`: the tool's output cannot be written.
TEST_F(UserListToolTest, AFailedWriteIsExit2) {
  board.WriteUserList(StandardUsers());
  const std::vector<std::vector<std::string>> commands = {
      {"list", board.PathOf("user.lst")},
      {"duplicates", "userlst:" + board.PathOf("user.lst"), "--checks", "all"},
      {"duplicates", "userlst:" + board.PathOf("user.lst"), "--json"},
  };
  for (const std::vector<std::string>& command : commands)
    for (const ToolOutput output : {ToolOutput::DevFull, ToolOutput::ClosedPipe}) {
      const ToolRun run = RunUserList(board.Dir(), command, false, {}, output);
      SCOPED_TRACE(command[0] + " " + command[1]);
      EXPECT_EQ(run.code, 2);
      const std::string said = std::string("userlist: cannot write the standard output: ") +
                               (output == ToolOutput::DevFull ? "No space left on device" : "Broken pipe") + "\n";
      EXPECT_TRUE(run.errors.ends_with(said)) << run.errors;
    }
}

// A list that ends in a partial record stops the reader as it stops the
// door: the tool exits 2 and says where.
TEST_F(UserListToolTest, AListEndingInAPartialRecordIsExit2WithItsReason) {
  board.WriteUserList(StandardUsers());
  const std::string whole = board.Read("user.lst");
  ASSERT_GE(whole.size(), 2 * 585u);
  board.Write("user.lst", whole.substr(0, 2 * 585 + 100));
  const ToolRun run = RunUserList(board.Dir(), {"duplicates", "userlst:" + board.PathOf("user.lst")});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.errors, "userlist: " + board.PathOf("user.lst") +
                            ": ends in a partial record of 100 bytes after 2 whole records of 585 (the door stops "
                            "there with I/O error 100)\n");
  EXPECT_EQ(run.output, "");
}

// A base too large for the memory the tool may have (a limit on its address
// space, as a small machine or a sysop's ulimit gives) is exit 2 with a word,
// never an abort. The sanitizers' builds reserve more address space than the
// limit allows, and are left out.
TEST_F(UserListToolTest, OutOfMemoryIsExit2WithAWord) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's build";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "a sanitizer's build";
#endif
#endif
  std::vector<ListedUser> users;
  for (int n = 1; n <= 20000; ++n) {
    const std::string id = std::to_string(n * 7919 % 100003);
    users.push_back(
        ListedUser{static_cast<std::int16_t>(n), "USER" + id, "Name" + id + " Smith", id + " Main Street", "555" + id});
  }
  board.WriteUserList(users);
  const std::string tool = (std::filesystem::path(MIRABEX_BINARY).parent_path() / "userlist").string();
  const std::string command = "ulimit -v 16000 && exec '" + tool + "' duplicates 'userlst:" + board.PathOf("user.lst") +
                              "' --checks all >'" + board.PathOf("tool.out") + "' 2>'" + board.PathOf("tool.err") + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 2) << board.Read("tool.err");
  EXPECT_TRUE(board.Read("tool.err").ends_with("userlist: out of memory\n")) << board.Read("tool.err");
  EXPECT_EQ(board.Read("tool.out"), "");
}

// A list whose write fails (here past a file-size limit, as on a full disk)
// leaves the old list as it was and no temporary file: exit 2, and why.
TEST_F(UserListToolTest, AFailedMakeLeavesTheOldList) {
  board.WriteUserList(StandardUsers());
  const std::string old_list = board.Read("user.lst");
  std::string source;
  for (int n = 1; n <= 20; ++n) source += std::to_string(n) + "|User " + std::to_string(n) + "|Real Name||\n";
  board.Write("users.txt", source);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const rlimit limit{old_list.size() + 585, saved.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const ToolRun run = RunUserList(board.Dir(), {"make", board.PathOf("users.txt"), board.PathOf("user.lst")});
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_EQ(run.code, 2) << run.output;
  EXPECT_EQ(run.errors, "userlist: cannot write " + board.PathOf("user.lst") + ": File too large\n");
  EXPECT_TRUE(board.Read("user.lst") == old_list) << "the old list was changed";
  for (const auto& entry : std::filesystem::directory_iterator(board.Dir()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".user.lst.")) << entry.path();

  // Without the limit the new list takes the old one's place.
  const ToolRun made = RunUserList(board.Dir(), {"make", board.PathOf("users.txt"), board.PathOf("user.lst")});
  EXPECT_EQ(made.code, 0) << made.errors;
  EXPECT_EQ(board.Read("user.lst").size(), 20u * 585u);
}

// As the import, `make` never writes its list over the file it reads, nor
// over WWIV's base, whose name is user.lst too.
TEST_F(UserListToolTest, MakeNeverWritesOverItsSourceNorWwivsBase) {
  board.Write("users.txt", "1|Roy|Roy Batty||\n");
  std::filesystem::create_directories(board.PathOf("data"));
  std::filesystem::copy_file(std::string(MIRABEX_SOURCE_DIR) + "/tests/app/user_base/data/wwiv/user.lst",
                             board.PathOf("data/user.lst"));
  const std::string wwiv = board.Read("data/user.lst");
  const struct {
    std::string Output;
    std::string Said;
  } cases[] = {
      {board.PathOf("users.txt"), " is the source the list is made from: make does not replace it\n"},
      {board.PathOf("data/user.lst"), " is WWIV's user base (1024-byte records): make does not replace it\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunUserList(board.Dir(), {"make", board.PathOf("users.txt"), c.Output});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.errors, "userlist: " + c.Output + c.Said);
  }
  EXPECT_EQ(board.Read("users.txt"), "1|Roy|Roy Batty||\n");
  EXPECT_TRUE(board.Read("data/user.lst") == wwiv) << "WWIV's base was replaced";
}

// WWIV's data/user.lst named as userlst: is read as the door reads it, as
// WWIV's, and standard error says so; the groups are those of wwiv:.
TEST_F(UserListToolTest, DuplicatesReadsAUserLstInWwivsLayoutAsWwivs) {
  std::filesystem::create_directories(board.PathOf("data"));
  std::filesystem::copy_file(std::string(MIRABEX_SOURCE_DIR) + "/tests/app/user_base/data/wwiv/user.lst",
                             board.PathOf("data/user.lst"));
  const std::string list = board.PathOf("data/user.lst");
  const ToolRun as_wwiv = RunUserList(board.Dir(), {"duplicates", "wwiv:" + list, "--checks", "all"});
  ASSERT_EQ(as_wwiv.code, 1) << as_wwiv.errors;
  const ToolRun run = RunUserList(board.Dir(), {"duplicates", "userlst:" + list, "--checks", "all"});
  EXPECT_EQ(run.code, 1) << run.errors;
  EXPECT_EQ(run.output, as_wwiv.output);
  EXPECT_EQ(run.errors, "userlist: " + list + " is in WWIV's layout (1024-byte records): read as wwiv:" + list + "\n");
  // A list of 585-byte records stays one.
  board.WriteUserList(StandardUsers());
  const ToolRun own = RunUserList(board.Dir(), {"duplicates", "userlst:" + board.PathOf("user.lst")});
  EXPECT_EQ(own.code, 1) << own.errors;
  EXPECT_EQ(own.errors, "");
}

// `list` and `show` read WWIV's data/user.lst as WWIV's, as `duplicates`
// does, and standard error says so; a list of 585-byte records stays one.
TEST_F(UserListToolTest, ListAndShowReadAUserLstInWwivsLayoutAsWwivs) {
  std::filesystem::create_directories(board.PathOf("data"));
  std::filesystem::copy_file(std::string(MIRABEX_SOURCE_DIR) + "/tests/app/user_base/data/wwiv/user.lst",
                             board.PathOf("data/user.lst"));
  const std::string list = board.PathOf("data/user.lst");
  const std::string said =
      "userlist: " + list + " is in WWIV's layout (1024-byte records): read as wwiv:" + list + "\n";
  const ToolRun listed = RunUserList(board.Dir(), {"list", list});
  EXPECT_EQ(listed.code, 0) << listed.errors;
  EXPECT_EQ(listed.errors, said);
  EXPECT_EQ(listed.output,
            "record  user#  name | real name | address | phone\n"
            "     1      1  SYSOP SAM | Sam Sysop | 1 Main Street | 555-000-1111\n"
            "     2      2  DECKARD | Rick Deckard | 12 Spinner Way | 555-123-4567\n"
            "     3      3  BLADE RUNNER | Rick Deckard | 7 Tyrell Plaza | 555-222-3333\n"
            "3 users\n");
  const ToolRun shown = RunUserList(board.Dir(), {"show", list, "2"});
  EXPECT_EQ(shown.code, 0) << shown.errors;
  EXPECT_EQ(shown.errors, said);
  EXPECT_NE(shown.output.find("record 2, bytes 2048 to 3071\n  user number  2\n  name         \"DECKARD\"\n"),
            std::string::npos)
      << shown.output;
  const ToolRun missing = RunUserList(board.Dir(), {"show", list, "4"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.errors, said + "userlist: " + list + " has 3 users; there is no user 4\n");
  board.WriteUserList(StandardUsers());
  const ToolRun own = RunUserList(board.Dir(), {"list", board.PathOf("user.lst")});
  EXPECT_EQ(own.code, 0) << own.errors;
  EXPECT_EQ(own.errors, "");
  EXPECT_NE(own.output.find(" records\n"), std::string::npos);
}

}  // namespace
