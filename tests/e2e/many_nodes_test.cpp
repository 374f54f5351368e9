// Sixteen doors at once on one message file that ends in 1Ah, and one door
// log: every door's group of lines arrives whole, and none is lost to
// another node's cut at the end mark. Each door runs in a door directory of
// its own (so each holds its own semaphore) with the message directory and
// the door log shared. MIRABEX_ROUNDS sets the number of rounds (3 by
// default; 100 for the long run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/board.h"
#include "tests/e2e/caller_texts.h"
#include "tests/e2e/door_process.h"
#include "tests/support/temp_dir.h"

namespace {

int Rounds() {
  const char* setting = std::getenv("MIRABEX_ROUNDS");
  return setting != nullptr && std::atoi(setting) > 0 ? std::atoi(setting) : 3;
}

TEST(ManyNodesTest, SixteenDoorsAtOnceOnAMessageFileEndingInAnEndMarkLoseNoLine) {
  constexpr int Doors = 16;
  TempDir shared;
  const std::string messages = shared.Path() + "/user1.msg";
  const std::string door_log = shared.Path() + "/MIRABEX.LOG";
  std::vector<std::unique_ptr<Board>> boards;
  for (int d = 0; d < Doors; ++d) {
    boards.push_back(std::make_unique<Board>());
    boards.back()->WriteConfig({".", ".", shared.Path(), "1"});
  }
  const int rounds = Rounds();
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir::Write(messages, "earlier line\r\n\x1A");
    std::filesystem::remove(door_log);
    std::vector<std::unique_ptr<DoorProcess>> doors;
    for (int d = 0; d < Doors; ++d) {
      doors.push_back(std::make_unique<DoorProcess>(DoorOptions{.directory = boards[static_cast<std::size_t>(d)]->Dir(),
                                                                .arguments = {std::to_string(d + 1)},
                                                                .environment = {"QU_LOG=" + door_log}}));
    }
    for (auto& door : doors) ASSERT_TRUE(door->CallerWaitsFor(PromptText)) << door->Transcript();
    for (auto& door : doors) door->CallerSends(" ");
    for (auto& door : doors) ASSERT_EQ(door->WaitForEnd(), 0) << door->Transcript();

    const std::string text = TempDir::Read(messages);
    ASSERT_EQ(text.find('\x1A'), std::string::npos);
    ASSERT_TRUE(text.ends_with("\r\n"));
    const std::vector<std::string> lines = Lines(MaskStamps(text));
    ASSERT_EQ(lines.size(), 1u + 3 * Doors) << Printable(text);
    EXPECT_EQ(lines[0], "earlier line");
    // The doors' appends come in any order; each is whole.
    int empty = 0, checked = 0, findings = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (lines[i].empty()) {
        ++empty;
      } else if (lines[i] == "Checked New User John Smith at HH:MM:SS on MM-DD-YY") {
        ++checked;
      } else {
        EXPECT_EQ(lines[i], "John Smith - Duplicate Phone Number New User#2 & User#5");
        ++findings;
      }
    }
    EXPECT_EQ(empty, Doors);
    EXPECT_EQ(checked, Doors);
    EXPECT_EQ(findings, Doors);
    const std::vector<std::string> log = Lines(TempDir::Read(door_log));
    ASSERT_EQ(log.size(), static_cast<std::size_t>(Doors));
    for (const std::string& line : log) {
      EXPECT_NE(line.find("  caller John Smith  exit 0 Normal Exit  checked  findings 1  "), std::string::npos) << line;
    }
    for (auto& board : boards) EXPECT_FALSE(board->Exists("MIRABEX.ON"));
  }
}

}  // namespace
