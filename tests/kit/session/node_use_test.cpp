#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/session/node_use.h"
#include "kit/session/session_state.h"
#include "platform/console/console.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/support/fresh_session.h"
#include "tests/support/live_holder.h"
#include "tests/support/local_screen.h"
#include "tests/support/process_end.h"
#include "tests/support/temp_dir.h"

namespace {

// A USERON.BBS of `count` records, the given names on the given records
// (counted from 1), the rest of every record filled with junk.
std::string Useron(std::size_t record_size, std::size_t count, const std::map<std::size_t, std::string>& names) {
  std::string bytes(record_size * count, '\x55');
  for (std::size_t r = 0; r < count; ++r) bytes[r * record_size] = '\0';
  for (const auto& [record, name] : names) {
    bytes[(record - 1) * record_size] = static_cast<char>(name.size());
    bytes.replace((record - 1) * record_size + 1, name.size(), name);
  }
  return bytes;
}

std::vector<std::string> DirectoryEntries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  return names;
}

class NodeUse : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("RA", ".", 1);
    unsetenv("QUICK");
    FreshSession();
    Session.UseExitInfo = false;
    Session.UserName = "John Smith";
  }
  void TearDown() override {
    unsetenv("RA");
    keyboard::ResetKeyboardForTest();
  }

  TempDir dir_;
};

TEST_F(NodeUse, FindCallerNode) {
  const struct {
    const char* what;
    bool ra10x;
    bool qbbs;
    bool multi_node;
    std::size_t record_size;  // 0: no USERON.BBS
    std::size_t count;
    std::map<std::size_t, std::string> names;
    int answer;
    bool ra110;
  } cases[] = {
      {"multi-node off", true, false, false, 67, 5, {{3, "JOHN SMITH"}}, 1, false},
      {"no board type", false, false, true, 67, 5, {{3, "JOHN SMITH"}}, 1, false},
      {"RA, no file", true, false, true, 0, 0, {}, 0, false},
      {"QBBS, no file", false, true, true, 0, 0, {}, 0, false},
      {"record 3", true, false, true, 67, 5, {{3, "JOHN SMITH"}}, 3, false},
      {"records 2 and 5", true, false, true, 67, 6, {{2, "John Smith"}, {5, "john smith"}}, 5, false},
      {"no record", true, false, true, 67, 6, {{2, "John Smithe"}, {4, "John"}}, -1, false},
      {"empty file", true, false, true, 67, 0, {}, -1, false},
      {"670 bytes", true, false, true, 67, 10, {{10, "JOHN SMITH"}}, 10, false},
      {"1040 bytes", true, false, true, 104, 10, {{10, "JOHN SMITH"}}, 10, true},
      {"6968 bytes", true, false, true, 67, 104, {{104, "JOHN SMITH"}}, 104, false},
      {"QBBS 66", false, true, true, 66, 4, {{4, "JOHN SMITH"}}, 4, false},
      {"QBBS and RA", true, true, true, 66, 4, {{2, "JOHN SMITH"}}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("useron.bbs");
    if (c.record_size > 0) TempDir::Write("useron.bbs", Useron(c.record_size, c.count, c.names));
    Session.IsRa10x = c.ra10x;
    Session.IsQbbs275 = c.qbbs;
    Session.MultiNodeOn = c.multi_node;
    Session.IsRa110 = !c.ra110;
    EXPECT_EQ(FindCallerNode(), c.answer);
    if (c.ra10x && !c.qbbs && c.multi_node) {
      EXPECT_EQ(Session.IsRa110, c.ra110);
    }
  }
}

TEST_F(NodeUse, FindCallerNodeComparesOnlyPlainLettersWithoutCase) {
  Session.IsRa10x = true;
  Session.MultiNodeOn = true;
  // Code page 437: 94h is o with diaeresis, 99h its capital.
  Session.UserName = "J\x94rg";
  TempDir::Write("useron.bbs", Useron(67, 3, {{1, "J\x99RG"}}));
  EXPECT_EQ(FindCallerNode(), -1);
  TempDir::Write("useron.bbs", Useron(67, 3, {{2, "j\x94RG"}}));
  EXPECT_EQ(FindCallerNode(), 2);
}

TEST_F(NodeUse, CheckRaxit) {
  const struct {
    const char* node;
    const char* semaphore_path;
    const char* file;
    bool ra10x;
    bool raxit_on;
    bool ends;
  } cases[] = {
      {"01", "", "RAXIT1.BAT", true, true, true},
      {"01", "", "raxit1.bat", true, true, true},
      {"01", "", "RAXIT1", true, true, true},
      {"01", "", "RAXIT12.BAT", true, true, false},
      {"12", "", "RAXIT12.BAT", true, true, true},
      {"12", "", "RAXIT1.BAT", true, true, false},
      {"01", "SEM\\", "SEM/RAXIT1.BAT", true, true, true},
      {"01", "SEM\\", "RAXIT1.BAT", true, true, false},
      {"01", "", "RAXIT1.BAT", true, false, false},
      {"01", "", "RAXIT1.BAT", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " " + c.semaphore_path + c.file);
    for (const std::string& name : DirectoryEntries()) std::filesystem::remove_all(name);
    std::filesystem::create_directory("SEM");
    TempDir::Write(c.file, "@echo off\r\n");
    proc::ResetForTest();
    Session.NodeTwoDigit = c.node;
    Session.SemaphorePath = c.semaphore_path;
    Session.IsRa10x = c.ra10x;
    Session.RaxitCheckOn = c.raxit_on;
    EXPECT_EQ(EndOf(CheckRaxit), c.ends ? std::optional<int>(8) : std::nullopt);
    if (c.ends) {
      EXPECT_FALSE(proc::ErrorAddr().has_value());
    }
  }
}

TEST_F(NodeUse, CheckOnlineMessage) {
  TempDir::Write("NODE01.RA", "");
  Session.OnlineMessageName = "node01.ra";
  Session.IsRa10x = true;
  CheckOnlineMessage();
  EXPECT_TRUE(Session.OnlineMessageWaiting);

  Session.IsRa10x = false;
  CheckOnlineMessage();
  EXPECT_FALSE(Session.OnlineMessageWaiting);

  Session.IsQbbs275 = true;
  Session.OnlineMessageName = "node02.dat";
  Session.OnlineMessageWaiting = true;
  CheckOnlineMessage();
  EXPECT_FALSE(Session.OnlineMessageWaiting);
}

const std::string InUseTail =
    " is currently being played by John Smith on another node.\r\n \r\nPlease Try Again Later...\r\n \r\n"
    "Hit RETURN to continue :\x01\r\n";

TEST_F(NodeUse, InUseSemaphore) {
  // No name: the test is off and nothing is created.
  EXPECT_FALSE(CheckInUse());
  EXPECT_TRUE(DirectoryEntries().empty());

  const struct { const char* title; } cases[] = {{"Mirabex"}, {""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Session.InUseFileName = "MIRABEX.ON";
    Session.DoorTitle = c.title;
    EXPECT_FALSE(CheckInUse());
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"MIRABEX.ON"});
    EXPECT_EQ(TempDir::Read("MIRABEX.ON"), c.title + InUseTail);

    ReleaseInUse();
    EXPECT_TRUE(DirectoryEntries().empty());
    ReleaseInUse();  // nothing left to release
  }
}

TEST_F(NodeUse, InUseOnAnotherNode) {
  const std::string other = "Mirabex is currently being played by Jane Doe on another node.\r\n";
  TempDir::Write("mirabex.on", other);
  Session.InUseFileName = "MIRABEX.ON";
  keyboard::InjectForTest("\r\r");
  EXPECT_TRUE(CheckInUse());
  // The file belongs to the other node: it stays as it is.
  EXPECT_EQ(TempDir::Read("mirabex.on"), other);
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"mirabex.on"});
}

// ReleaseInUse deletes only the file this process created: never the one
// another node holds, whether it was there first or came after this run
// gave the door free.
TEST_F(NodeUse, ReleaseLeavesAFileThisProcessDidNotCreate) {
  const std::string other = "Mirabex is currently being played by Jane Doe on another node.\r\n";
  Session.InUseFileName = "MIRABEX.ON";

  TempDir::Write("MIRABEX.ON", other);
  keyboard::InjectForTest("\r\r");
  EXPECT_TRUE(CheckInUse());
  EXPECT_FALSE(Session.InUseHeld);
  ReleaseInUse();
  EXPECT_EQ(TempDir::Read("MIRABEX.ON"), other);

  std::filesystem::remove("MIRABEX.ON");
  EXPECT_FALSE(CheckInUse());
  EXPECT_TRUE(Session.InUseHeld);
  ReleaseInUse();
  EXPECT_FALSE(Session.InUseHeld);
  EXPECT_FALSE(std::filesystem::exists("MIRABEX.ON"));
  // Another node takes the door; a second release here leaves its file.
  TempDir::Write("MIRABEX.ON", other);
  ReleaseInUse();
  EXPECT_EQ(TempDir::Read("MIRABEX.ON"), other);
}

TEST_F(NodeUse, InUseFileErrors) {
  Session.InUseFileName = "NODIR\\MIRABEX.ON";
  EXPECT_EQ(EndOf([] { CheckInUse(); }), 3);
  EXPECT_TRUE(proc::ErrorAddr().has_value());

  proc::ResetForTest();
  Session.InUseFileName = "MIRABEX.ON";
  Session.InUseHeld = true;
  TempDir::Write("MIRABEX.ON", "");
  chmod("MIRABEX.ON", 0444);
  EXPECT_EQ(EndOf(ReleaseInUse), 5);
  EXPECT_TRUE(proc::ErrorAddr().has_value());

  proc::ResetForTest();
  Session.InUseFileName.Clear();
  EXPECT_EQ(EndOf(ReleaseInUse), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists("MIRABEX.ON"));
}

// Two nodes starting at the same moment: in every round exactly one of them
// holds the door, and the other is shown the complete file.
TEST_F(NodeUse, TwoNodesRaceForTheDoor) {
  constexpr int Rounds = 300;
  Session.InUseFileName = "MIRABEX.ON";
  Session.DoorTitle = "Mirabex";
  const std::string expected = "Mirabex" + InUseTail;

  struct Node {
    pid_t pid = -1;
    int go = -1;      // parent writes one byte to start a round
    int result = -1;  // child answers 'H' (holds), 'S' (shown) or 'X'
  };
  Node nodes[2];
  for (Node& node : nodes) {
    int go[2];
    int result[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(result), 0);
    node.pid = fork();
    ASSERT_GE(node.pid, 0);
    if (node.pid == 0) {
      close(go[1]);
      close(result[0]);
      // The other node's ends stay with the parent alone.
      for (const Node& earlier : nodes) {
        if (earlier.go >= 0) close(earlier.go);
        if (earlier.result >= 0) close(earlier.result);
      }
      char byte;
      while (read(go[0], &byte, 1) == 1) {
        char answer = 'X';
        try {
          keyboard::InjectForTest("\r\r");
          if (CheckInUse()) {
            answer = TempDir::Read("MIRABEX.ON") == expected ? 'S' : 'X';
          } else {
            answer = 'H';
          }
        } catch (const proc::ProcessEnd&) {
          answer = 'X';
        }
        if (write(result[1], &answer, 1) != 1) _exit(2);
      }
      _exit(0);
    }
    close(go[0]);
    close(result[1]);
    node.go = go[1];
    node.result = result[0];
  }

  int held = 0;
  for (int round = 0; round < Rounds; ++round) {
    for (Node& node : nodes) ASSERT_EQ(write(node.go, "g", 1), 1);
    std::string answers;
    for (Node& node : nodes) {
      char answer = '?';
      ASSERT_EQ(read(node.result, &answer, 1), 1);
      answers += answer;
    }
    ASSERT_TRUE(answers == "HS" || answers == "SH") << "round " << round << ": " << answers;
    held += answers == "HS" ? 1 : 0;
    ASSERT_EQ(TempDir::Read("MIRABEX.ON"), expected);
    ASSERT_EQ(DirectoryEntries().size(), 1u);
    std::filesystem::remove("MIRABEX.ON");
  }
  for (Node& node : nodes) {
    close(node.go);
    int status = 0;
    waitpid(node.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(node.result);
  }
  RecordProperty("first node held", held);
}

}  // namespace

namespace {

// A door killed with SIGKILL (or a machine that lost power) left its
// in-use file: nobody holds its lock and it is exactly what the door writes,
// so the next run removes it, notes that, and takes the door. A file the
// door did not write, and one whose holder still runs, are shown as before.
TEST_F(NodeUse, AStaleInUseFileIsRemovedAndTheDoorTaken) {
  Session.InUseFileName = "MIRABEX.ON";
  Session.DoorTitle = "Mirabex";
  const std::string left = std::string("Another title") + InUseTail;
  // Whatever title the run that left it had, none included.
  for (const std::string& stale : {left, InUseTail}) {
    SCOPED_TRACE(stale);
    Session.StaleInUseRemoved = false;
    TempDir::Write("MIRABEX.ON", stale);
    EXPECT_FALSE(CheckInUse());
    EXPECT_TRUE(Session.InUseHeld);
    EXPECT_TRUE(Session.StaleInUseRemoved);
    EXPECT_EQ(TempDir::Read("MIRABEX.ON"), std::string("Mirabex") + InUseTail);
    ReleaseInUse();
    EXPECT_TRUE(DirectoryEntries().empty());
  }

  struct Kept {
    std::string content;
    bool holder_runs;
  };
  for (const Kept& kept : {Kept{"Closed for maintenance until Sunday.\r\n", false}, Kept{left, true}}) {
    SCOPED_TRACE(kept.content);
    Session.StaleInUseRemoved = false;
    TempDir::Write("MIRABEX.ON", kept.content);
    LiveHolder other(kept.holder_runs ? "MIRABEX.ON" : "");
    keyboard::InjectForTest("\r\r");
    EXPECT_TRUE(CheckInUse());
    EXPECT_FALSE(Session.InUseHeld);
    EXPECT_FALSE(Session.StaleInUseRemoved);
    EXPECT_EQ(TempDir::Read("MIRABEX.ON"), kept.content);
    std::filesystem::remove("MIRABEX.ON");
  }
}

// The caller another node's file names, for the sysop's lines; a file the
// door did not write names nobody. FindInUse shows nothing.
TEST_F(NodeUse, TheHolderIsTheCallerTheInUseFileNames) {
  Session.InUseFileName = "MIRABEX.ON";
  const struct {
    std::string content;
    std::string holder;
  } cases[] = {
      {"Mirabex is currently being played by Jane Doe on another node.\r\n \r\n", "Jane Doe"},
      {std::string("Mirabex") + InUseTail, "John Smith"},
      {InUseTail, "John Smith"},  // an earlier run without a title
      {"Closed for maintenance until Sunday.\r\n", ""},
      {"is currently being played by Jane Doe\r\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    TempDir::Write("MIRABEX.ON", c.content);
    const LiveHolder other("MIRABEX.ON");
    EXPECT_TRUE(FindInUse());
    EXPECT_EQ(InUseHolderName().Str(), c.holder);
    EXPECT_FALSE(Session.InUseHeld);
  }
  std::filesystem::remove("MIRABEX.ON");
  EXPECT_EQ(InUseHolderName().Str(), "");
}

// The holder gives the door free between the check and the display: the
// caller is shown the file the check found, and its holder is named, from
// the one open that decided it. (The file used to be opened again by name,
// and the caller got "ShowFile Error: missing file".)
TEST_F(NodeUse, AnInUseFileReleasedAfterTheCheckIsShownAsItWasFound) {
  LocalScreen screen;
  Session.LocalMode = true;
  Session.InUseFileName = "MIRABEX.ON";
  TempDir::Write("MIRABEX.ON", "Mirabex is currently being played by Jane Doe on another node.\r\n \r\nBYE\r\n");
  {
    const LiveHolder other("MIRABEX.ON");
    ASSERT_TRUE(other.Holds());
    EXPECT_TRUE(FindInUse());
  }
  std::filesystem::remove("MIRABEX.ON");
  EXPECT_EQ(InUseHolderName().Str(), "Jane Doe");
  ShowInUse();
  const std::string shown = screen.Take();
  EXPECT_NE(shown.find("played by Jane Doe on another node."), std::string::npos) << shown;
  EXPECT_NE(shown.find("BYE"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("missing file"), std::string::npos) << shown;
}

// A link in the in-use file's place: FindInUse shows nothing and names no
// holder, and ShowInUse gives the door's own notice, never the file the link
// leads to.
TEST_F(NodeUse, ALinkAsTheInUseFileIsShownAsTheDoorsOwnNotice) {
  LocalScreen screen;
  Session.LocalMode = true;
  Session.InUseFileName = "MIRABEX.ON";
  Session.DoorTitle = "Mirabex";
  TempDir::Write("private.txt", "Mirabex is currently being played by Jane Doe on another node.\r\nSECRET\r\n");
  ASSERT_EQ(::symlink("private.txt", "MIRABEX.ON"), 0);
  EXPECT_TRUE(FindInUse());
  EXPECT_EQ(screen.Take(), "");
  EXPECT_EQ(InUseHolderName().Str(), "");
  keyboard::InjectForTest("\r");
  ShowInUse();
  const std::string shown = screen.Take();
  EXPECT_NE(shown.find("Mirabex is currently being played on another node."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("SECRET"), std::string::npos) << shown;
  EXPECT_FALSE(Session.InUseHeld);
  EXPECT_TRUE(std::filesystem::is_symlink("MIRABEX.ON"));
}

}  // namespace
