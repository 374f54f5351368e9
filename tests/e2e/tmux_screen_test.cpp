// The caller's screen as a terminal that does not home the cursor on a clear
// draws it: the door in a tmux pane of 80 x 24, the caller on the pane's pty
// as standard input and output, the cursor left below a board's own lines
// before the door starts. Skipped where tmux is not installed.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/board.h"
#include "tests/e2e/caller_texts.h"
#include "tests/e2e/door_process.h"

namespace {

bool TmuxInstalled() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// A tmux server of the test's own, on a socket in the board's directory.
class TmuxServer {
 public:
  explicit TmuxServer(const std::string& socket) : socket_(socket) {}
  ~TmuxServer() { Run("kill-server 2>/dev/null"); }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  // Runs a tmux command; its standard output, or nothing when it failed.
  std::optional<std::string> Run(const std::string& command) const {
    // Outside any tmux the test itself may run in, with a plain shell for
    // the pane's command.
    const std::string line = "env -u TMUX SHELL=/bin/sh tmux -f /dev/null -S '" + socket_ + "' " + command;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
  }

  // The pane's rows as text, the trailing blanks of each row dropped.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    const std::string text = Run("capture-pane -p -t door").value_or("");
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string row = text.substr(start, end - start);
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
      start = end + 1;
    }
    return rows;
  }

  // Polls the pane until one of its rows holds `text`: that row's index, or
  // -1 when the wait runs out.
  int WaitForRow(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DoorProcess::WaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::string> rows = Rows();
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  bool WaitUntilGone() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DoorProcess::WaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!Run("has-session -t door 2>/dev/null")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  std::string socket_;
};

std::string Joined(const std::vector<std::string>& rows) {
  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) out += std::to_string(i + 1) + ": " + rows[i] + "\n";
  return out;
}

// The board's new-user survey left the cursor on row 3; the door's text
// starts on row 1 all the same, and the prompt, placed at its absolute row,
// is drawn on a row of its own below the text.
TEST(TmuxScreen, ThePromptIsDrawnOnItsOwnRowBelowTheTextWhereverTheCursorWas) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  Board board;
  TmuxServer tmux(board.PathOf("tmux.sock"));
  // The survey's two lines, then the board waits (without echo) for the test
  // to let the door start.
  const std::string pane =
      "printf 'Survey line 1\\r\\nSurvey line 2\\r\\n'; stty -echo; read go; exec env QU_CONSOLE=none " +
      std::string(MIRABEX_BINARY) + " 1";
  ASSERT_TRUE(tmux.Run("new-session -d -s door -x 80 -y 24 -c '" + board.Dir() + "' \"" + pane + "\""));
  ASSERT_EQ(tmux.WaitForRow("Survey line 2"), 1) << Joined(tmux.Rows());
  // Before: the cursor on row 3 (counted from 0 by tmux).
  const std::optional<std::string> cursor = tmux.Run("display-message -p -t door '#{cursor_y} #{cursor_x}'");
  ASSERT_TRUE(cursor);
  EXPECT_EQ(*cursor, "2 0\n");

  ASSERT_TRUE(tmux.Run("send-keys -t door Enter"));
  const int prompt = tmux.WaitForRow(PromptText);
  const std::vector<std::string> rows = tmux.Rows();
  ASSERT_GE(prompt, 0) << Joined(rows);

  // After: the screen was cleared and the text starts at the top.
  EXPECT_EQ(rows[0], "Checking for duplicate information, please wait......") << Joined(rows);
  EXPECT_EQ(Joined(rows).find("Survey line"), std::string::npos) << Joined(rows);
  // The prompt is alone on its row, centred, right below the last line.
  EXPECT_EQ(rows[prompt], std::string(21, ' ') + PromptText) << Joined(rows);
  ASSERT_GE(prompt, 1);
  EXPECT_EQ(rows[prompt - 1], "All done") << Joined(rows);
  EXPECT_EQ(rows[prompt - 2], "Checking for Illegal ASCII charactors in your name.") << Joined(rows);

  ASSERT_TRUE(tmux.Run("send-keys -t door x"));
  EXPECT_TRUE(tmux.WaitUntilGone()) << Joined(tmux.Rows());
}

}  // namespace
