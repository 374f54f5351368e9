// The fixture of the end-to-end tests that run the door on one board, and
// another node running the door on that board.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/board.h"
#include "tests/e2e/caller_texts.h"
#include "tests/e2e/door_process.h"
#include "tests/support/live_holder.h"

class BoardTest : public ::testing::Test {
 protected:
  // Runs the door to its closing prompt, presses a key there, waits for the
  // end.
  DoorEnd RunToTheEnd(DoorProcess& door) {
    EXPECT_TRUE(door.CallerWaitsFor(PromptText)) << door.Transcript();
    door.CallerSends(" ");
    return door.WaitForEnd();
  }

  // The sysop message file, its clock texts masked.
  std::string MessageFile() const { return MaskStamps(board.Read(Board::MessageFile)); }

  // The door log's line: a run writes one ("" when the log holds another
  // number of lines, and the test fails).
  std::string TheLogLine() const {
    const std::vector<std::string> log = Lines(board.Read("MIRABEX.LOG"));
    EXPECT_EQ(log.size(), 1u) << board.Read("MIRABEX.LOG");
    return log.size() == 1 ? log[0] : std::string();
  }
  // The door log holds one line, and `text` is in it.
  void ExpectTheLogLineHas(std::string_view text) const {
    const std::string line = TheLogLine();
    EXPECT_NE(line.find(text), std::string::npos) << line << "\nexpected in it: " << text;
  }

  Board board;
};

// The door running on another node of the board: its semaphore MIRABEX.ON
// with `user_name` in it, held under its lock for as long as this lives.
class OtherNode {
 public:
  OtherNode(const Board& board, std::string_view user_name)
      : text_(Board::InUseText(user_name)), holder_(Written(board, text_)) {}

  // The semaphore as that node wrote it.
  const std::string& Text() const { return text_; }
  bool Holds() const { return holder_.Holds(); }

 private:
  static std::string Written(const Board& board, const std::string& text) {
    board.Write("MIRABEX.ON", text);
    return board.PathOf("MIRABEX.ON");
  }

  std::string text_;
  LiveHolder holder_;
};
