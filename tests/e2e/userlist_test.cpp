// The user-list tool as a tool: it stops when told, and says so; a write
// that fails and a list it cannot read to its end are exit 2, never an
// abort.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/e2e/board_test.h"
#include "tests/e2e/user_list_tool.h"

namespace {

class UserListToolTest : public BoardTest {};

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

}  // namespace
