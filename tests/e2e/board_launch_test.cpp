// The door started as each Linux board starts it (Synchronet, Envy, ENiGMA½):
// the working directory, the arguments, the environment, the drop file's
// place, name, case and line ends, the caller on a pty as standard input and
// output or on a socket descriptor, the board's signals on hang-up, and two
// nodes at once sharing one door directory. Every test checks what the
// callers saw, the sysop message file, the door log, and that the second
// node was told the door is in use.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/user_base/board_bases.h"
#include "tests/e2e/board.h"
#include "tests/e2e/door_process.h"
#include "tests/e2e/enigma_drop_files.h"
#include "tests/e2e/pty_door.h"
#include "tests/support/joined_lines.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// The door directory all nodes share (mirabex.cfg, the user list, MSG,
// the semaphore, the door log), with `./mirabex` in it, and the board's
// own directory beside it, where the board writes its drop files.
class BoardLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The door directory holds no drop file: each node's is the board's.
    std::filesystem::remove(door_.PathOf("DORINFO1.DEF"));
    std::filesystem::create_symlink(MIRABEX_BINARY, door_.PathOf("mirabex"));
    door_.WriteUserList({{1, "Alice Tester", "Alice Tester", "1 Loopback Way", "555-0101"},
                         {2, "Bob Other", "Bob Other", "9 Far Road", "555-0101"},
                         {3, "Roy Roy", "Roy Batty", "2019 Tyrell Tower", "555-2019"},
                         {4, "Carol Third", "Carol Third", "3 Side Street", "555-0303"}});
  }

  std::string BbsPath(const std::string& name) const { return bbs_.Path() + "/" + name; }
  void WriteBbsFile(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(BbsPath(name)).parent_path());
    TempDir::Write(BbsPath(name), bytes);
  }

  // The door directory holds only what the door keeps there.
  void ExpectNoDropFileInTheDoorDirectory() const {
    for (const auto& entry : std::filesystem::directory_iterator(door_.Dir())) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".DEF"), std::string::npos) << name;
      EXPECT_EQ(name.find(".def"), std::string::npos) << name;
      EXPECT_NE(name, "door.sys");
    }
    EXPECT_FALSE(door_.Exists("MIRABEX.ON"));
  }

  // The door log names no setting: every one the board gave was used.
  void ExpectNoSettingProblem() const {
    if (!door_.Exists("MIRABEX.LOG")) return;
    EXPECT_EQ(door_.Read("MIRABEX.LOG").find("Setting "), std::string::npos) << door_.Read("MIRABEX.LOG");
  }

  std::string Messages() const { return MaskStamps(door_.Read(Board::MessageFile)); }

  // Alice Tester's run on the first node is on record with its finding, and
  // Carol Third's on the second as not checked; no setting was wrong, and no
  // drop file was left in the door directory.
  void ExpectBothNodesOnRecord() const {
    EXPECT_EQ(Messages(), MaskStamps("\r\nChecked New User Alice Tester at 00:00:00 on 01-01-00\r\n"
                                     "Alice Tester - Duplicate Phone Number New User#2 & User#1\r\n\r\n"
                                     "Carol Third - Not checked: the door was in use on another node by Alice Tester"
                                     " at 00:00:00 on 01-01-00\r\n"));
    ExpectNoSettingProblem();
    ExpectNoDropFileInTheDoorDirectory();
  }

  // A second node started while `holder` has the door: the caller there is
  // told so and goes back to the board on Enter.
  static void ExpectInUseAndBackOnReturn(PtyDoor& second, const std::string& holder) {
    ASSERT_TRUE(second.CallerWaitsFor("Hit RETURN to continue :")) << Printable(second.Received());
    EXPECT_NE(second.Received().find("is currently being played by " + holder + " on another node."), std::string::npos)
        << Printable(second.Received());
    second.CallerSends("\r");
    EXPECT_EQ(second.WaitForEnd(), 0) << Printable(second.Received());
  }

  TempDir bbs_;
  Board door_;
};

// What a caller is shown while another node has the door.
const std::string InUseText = "Please Try Again Later...";

// Synchronet 3.2x: DORINFO1.DEF with LF line ends in the node directory;
// `cmd=env QU_DROPDIR=%n ./mirabex %#`, start-up directory the door's.
std::string SynchronetDorinfo(const std::string& first, const std::string& last) {
  return JoinLines({"SYNCHRONET TEST BBS", "SAM", "KELLER", "COM1", "38400 BAUD,N,8,1", "0", first, last, "LOOPBACK",
                    "1", "50", "60"},
                   "\n");
}

std::vector<std::string> SynchronetEnvironment(const std::string& node_dir, int node) {
  return {"PATH=/usr/bin:/bin",
          "TERM=pc3",
          "SBBSNODE=" + node_dir,
          "SBBSNNUM=" + std::to_string(node),
          "SBBSCTRL=/sbbs/ctrl/",
          "SBBSDATA=/sbbs/data/",
          "DAY=22",
          "MONTH=12"};
}

TEST_F(BoardLaunch, SynchronetStdioTwoNodesShareTheDoorDirectory) {
  WriteBbsFile("node1/DORINFO1.DEF", SynchronetDorinfo("ALICE", "TESTER"));
  WriteBbsFile("node2/DORINFO1.DEF", SynchronetDorinfo("CAROL", "THIRD"));
  auto launch = [&](int node) {
    // %n ends in a slash; `env` sets the drop directory, no shell needed.
    const std::string node_dir = BbsPath("node" + std::to_string(node)) + "/";
    return PtyLaunch{.program = "/usr/bin/env",
                     .arguments = {"QU_DROPDIR=" + node_dir, "./mirabex", std::to_string(node)},
                     .directory = door_.Dir(),
                     .environment = SynchronetEnvironment(node_dir, node),
                     .umask_bits = 077};
  };
  PtyDoor first(launch(1));
  ASSERT_TRUE(first.CallerWaitsFor("Press any key to return to SYNCHRONET TEST BBS")) << Printable(first.Received());
  EXPECT_NE(door_.Read("MIRABEX.ON").find("Alice Tester"), std::string::npos);

  PtyDoor second(launch(2));
  ASSERT_NO_FATAL_FAILURE(ExpectInUseAndBackOnReturn(second, "Alice Tester"));
  EXPECT_NE(second.Received().find(InUseText), std::string::npos);

  first.CallerSends("x");
  EXPECT_EQ(first.WaitForEnd(), 0) << Printable(first.Received());
  EXPECT_NE(first.Received().find("You used the same phone number as User#2 Bob Other"), std::string::npos)
      << Printable(first.Received());
  EXPECT_NE(first.Received().find("Now back to SYNCHRONET TEST BBS"), std::string::npos);
  // Synchronet forwards a stdio door's standard error to the caller: the
  // door writes nothing there.
  EXPECT_EQ(Printable(first.Errors()), "");
  EXPECT_EQ(Printable(second.Errors()), "");
  ExpectBothNodesOnRecord();
  // The board's umask holds for what the door creates.
  struct stat st {};
  ASSERT_EQ(::stat(door_.PathOf(std::string(Board::MessageFile)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(BoardLaunch, SynchronetSocketDescriptorAndTheHangUpSignals) {
  WriteBbsFile("node3/DORINFO3.DEF", SynchronetDorinfo("ALICE", "TESTER"));
  WriteBbsFile("node4/DORINFO4.DEF", SynchronetDorinfo("CAROL", "THIRD"));
  // `cmd=env QU_DROPFILE=%f QU_COM1=fd:%H,raw ./mirabex %#`: the socket is
  // telnet-decoded by the board already. (DoorProcess gives it as
  // descriptor 3 and sets QU_COM1 to it.)
  auto options = [&](int node) {
    const std::string n = std::to_string(node);
    const std::string node_dir = BbsPath("node" + n) + "/";
    std::vector<std::string> environment = SynchronetEnvironment(node_dir, node);
    environment.push_back("QU_DROPFILE=" + node_dir + "DORINFO" + n + ".DEF");
    environment.push_back("QU_CONSOLE=none");
    return DoorOptions{.directory = door_.Dir(), .arguments = {n}, .environment = environment};
  };
  DoorProcess door(options(3));
  ASSERT_TRUE(door.CallerWaitsFor("Press any key to return to SYNCHRONET TEST BBS")) << door.Transcript();
  ASSERT_TRUE(door_.Exists("MIRABEX.ON"));

  DoorProcess second(options(4));
  ASSERT_TRUE(second.CallerWaitsFor("Hit RETURN to continue :")) << second.Transcript();
  EXPECT_NE(second.Caller().find("is currently being played by Alice Tester on another node."), std::string::npos)
      << second.Transcript();
  second.CallerSends("\r");
  EXPECT_EQ(second.WaitForEnd(), 0) << second.Transcript();

  // The caller drops; the board sends SIGHUP, and SIGTERM 5 s later.
  door.HangUp();
  door.Signal(SIGHUP);
  DoorEnd end = door.WaitForEnd(HangupGraceMs);
  if (!end.exited && !end.timed_out) {
    door.Signal(SIGTERM);
    end = door.WaitForEnd();
  }
  EXPECT_EQ(end, 1) << door.Transcript();  // carrier lost, before the SIGTERM was due
  ExpectBothNodesOnRecord();
}

// Envy: the door's script runs from the board directory with the node number
// as its argument; dorinfo1.def, lower case with CR LF, in tmp/<node>/.
TEST_F(BoardLaunch, EnvyScriptTwoNodesAndSighup) {
  auto dorinfo = [](const std::string& first, const std::string& last) {
    return JoinLines(
        {"ENVY TEST BBS", "SAM", "KELLER", "COM1", "38400", "0", first, last, "Springfield", "1", "20", "45"}, "\r\n");
  };
  WriteBbsFile("tmp/1/dorinfo1.def", dorinfo("Alice", "Tester"));
  WriteBbsFile("tmp/2/dorinfo1.def", dorinfo("Carol", "Third"));
  // The guide's script: into the door directory, the node's drop directory
  // as a setting.
  WriteBbsFile("doors/mirabex.sh", "#!/bin/sh\ncd '" + door_.Dir() + "' && exec ./mirabex \"$1\" QU_DROPDIR='" +
                                       bbs_.Path() + "/tmp/'\"$1\" QU_CALLER_CHARSET=utf8\n");
  auto launch = [&](int node) {
    return PtyLaunch{.program = "/bin/sh",
                     .arguments = {BbsPath("doors/mirabex.sh"), std::to_string(node)},
                     .directory = bbs_.Path(),
                     .environment = {"PATH=/usr/bin:/bin", "TERM=xterm", "HOME=" + bbs_.Path()}};
  };
  PtyDoor first(launch(1));
  ASSERT_TRUE(first.CallerWaitsFor("Press any key to return to ENVY TEST BBS")) << Printable(first.Received());
  PtyDoor second(launch(2));
  ASSERT_NO_FATAL_FAILURE(ExpectInUseAndBackOnReturn(second, "Alice Tester"));

  // Envy hangs up with SIGHUP alone.
  EXPECT_EQ(first.HangUpAsBoard(), 1) << Printable(first.Received());
  EXPECT_NE(first.Received().find("You used the same phone number as User#2 Bob Other"), std::string::npos)
      << Printable(first.Received());
  ExpectBothNodesOnRecord();
}

// ENiGMA½: `args: ["{node}", "QU_DROPFILE={dropFilePath}"]`, `cwd` the door
// directory, `io: stdio` (descriptors 0, 1 and 2 all the pty); the drop file
// drop/node<N>/DORINFO<N>.DEF, upper case, CR LF, 13 lines, the login's
// first word on lines 7 and 8, "57600" without BAUD.
TEST_F(BoardLaunch, EnigmaArgumentsTwoNodesAndTheCallerDropping) {
  auto dorinfo = [](const std::string& login_word) {
    return JoinLines({"ENIGMA TEST BBS", "SAM", "SAM", "COM1", "57600", "0", login_word, login_word, "Los Angeles", "1",
                      "30", "90", "-1"},
                     "\r\n");
  };
  WriteBbsFile("drop/node1/DORINFO1.DEF", dorinfo("ROY"));
  WriteBbsFile("drop/node2/DORINFO2.DEF", dorinfo("CAROL"));
  auto launch = [&](int node) {
    const std::string n = std::to_string(node);
    // The board's environment does not carry the per-call value: a stale
    // QU_DROPFILE there loses to the argument.
    return PtyLaunch{.program = door_.PathOf("mirabex"),
                     .arguments = {n, "QU_DROPFILE=" + BbsPath("drop/node" + n + "/DORINFO" + n + ".DEF")},
                     .directory = door_.Dir(),
                     .environment = {"PATH=/usr/bin:/bin", "TERM=xterm-256color", "PWD=" + door_.Dir(),
                                     "QU_DROPFILE=" + BbsPath("drop/node9/DORINFO9.DEF")},
                     .standard_error = StandardError::Pty};
  };
  PtyDoor first(launch(1));
  ASSERT_TRUE(first.CallerWaitsFor("Press any key to return to ENIGMA TEST BBS")) << Printable(first.Received());
  PtyDoor second(launch(2));
  ASSERT_NO_FATAL_FAILURE(ExpectInUseAndBackOnReturn(second, "Roy Roy"));

  // The caller drops; the board sends SIGHUP about 12 ms later.
  first.CloseLine();
  EXPECT_EQ(first.HangUpAsBoard(), 1);
  // The drop file is the board's to delete: the door left it in place.
  EXPECT_TRUE(std::filesystem::exists(BbsPath("drop/node1/DORINFO1.DEF")));
  EXPECT_EQ(Messages(), MaskStamps("\r\nChecked New User Roy Roy at 00:00:00 on 01-01-00\r\n\r\n"
                                   "No matches for new user Roy Roy at 00:00:00 on 01-01-00\r\n\r\n"
                                   "Carol Carol - Not checked: the door was in use on another node by Roy Roy"
                                   " at 00:00:00 on 01-01-00\r\n"));
  // Standard error is the caller's terminal here: nothing of the door log
  // reached it.
  EXPECT_EQ(second.Received().find("Setting "), std::string::npos) << Printable(second.Received());
  ExpectNoSettingProblem();
  ExpectNoDropFileInTheDoorDirectory();
}

// --- The guides, as pasted -------------------------------------------------

std::string Guide(const std::string& name) {
  return TempDir::Read(std::string(MIRABEX_SOURCE_DIR) + "/docs/boards/" + name);
}

// The indented block of a guide whose first line is `first_line`, without
// its indentation, each line ended by LF; empty when there is none.
std::string GuideBlock(const std::string& guide, const std::string& first_line) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < guide.size();) {
    const std::size_t end = guide.find('\n', at);
    lines.push_back(guide.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? guide.size() : end + 1;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t indent = lines[i].find_first_not_of(' ');
    if (indent < 4 || indent == std::string::npos || lines[i].substr(indent) != first_line) continue;
    std::string block;
    std::size_t blank_run = 0;
    for (std::size_t k = i; k < lines.size(); ++k) {
      if (lines[k].find_first_not_of(' ') == std::string::npos) {
        ++blank_run;
        continue;
      }
      if (lines[k].find_first_not_of(' ') < indent) break;
      for (; blank_run > 0; --blank_run) block += "\n";
      block += lines[k].substr(indent) + "\n";
    }
    return block;
  }
  return std::string();
}

// `text` with every `from` replaced by `to`, in the order given.
std::string Substituted(std::string text, const std::vector<std::pair<std::string, std::string>>& places) {
  for (const auto& [from, to] : places)
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

// Runs a guide's shell block as written, from a source directory whose
// build/mirabex is the door under test.
void RunShellBlock(const std::string& block, const TempDir& source) {
  ASSERT_FALSE(block.empty());
  std::filesystem::create_directories(source.Path() + "/build");
  if (!std::filesystem::exists(source.Path() + "/build/mirabex"))
    std::filesystem::create_symlink(MIRABEX_BINARY, source.Path() + "/build/mirabex");
  TempDir::Write(source.Path() + "/setup.sh", block);
  const std::string command = "cd '" + source.Path() + "' && /bin/sh -e setup.sh";
  ASSERT_EQ(std::system(command.c_str()), 0) << block;
}

// The value of `key=` in an ini block ("" when it has none).
std::string IniValue(const std::string& block, const std::string& key) {
  const std::size_t at = block.find("\n" + key + "=");
  if (at == std::string::npos) return std::string();
  const std::size_t start = at + key.size() + 2;
  return block.substr(start, block.find('\n', start) - start);
}

// The words of a command line run without a shell.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return words;
}

std::string Fixture(const std::string& name) {
  return std::string(MIRABEX_SOURCE_DIR) + "/tests/app/user_base/data/" + name;
}

// Synchronet as its guide has it: the door directory and mirabex.cfg made
// by the guide's commands, the xtrn.ini section run as the board runs it
// (no shell, start-up directory, %n %1 %#, SBBSCTRL and SBBSDATA, umask
// 077, DORINFO1.DEF with LF in the node directory), the board's own user.tab
// with no user-base setting, the question bits of the guide, then the
// board's stock questions.
TEST_F(BoardLaunch, SynchronetAsTheGuideHasIt) {
  const std::string guide = Guide("synchronet.md");
  const std::string root = bbs_.Path();
  const std::vector<std::pair<std::string, std::string>> places = {{"/sbbs", root}};
  TempDir source;
  ASSERT_NO_FATAL_FAILURE(RunShellBlock(Substituted(GuideBlock(guide, "mkdir -p /sbbs/xtrn/mirabex"), places), source));

  const std::string section = "\n" + GuideBlock(guide, "[prog:MAIN:MIRABEX]");
  EXPECT_EQ(IniValue(section, "type"), "10");  // RBBS/QuickBBS DORINFO1.DEF
  EXPECT_EQ(IniValue(section, "settings"), "0x4005");
  EXPECT_EQ(IniValue(section, "event"), "3");  // New User
  const std::string questions = GuideBlock(guide, "[newuser]");
  EXPECT_EQ(questions, "[newuser]\nquestions=0x24dff\n");
  EXPECT_EQ(std::stoul(IniValue("\n" + questions, "questions"), nullptr, 16), 0x24df3u | 1u << 2 | 1u << 3);
  // The file the sysop is told to read.
  ASSERT_NE(guide.find("    less /sbbs/xtrn/mirabex/user1.msg\n"), std::string::npos);
  const std::string door_dir = Substituted(IniValue(section, "startup_dir"), places);
  const std::string message_file = door_dir + "/user1.msg";

  std::filesystem::create_directories(root + "/data/user");
  std::filesystem::copy_file(Fixture("synchronet/user.tab"), root + "/data/user/user.tab");
  WriteBbsFile("ctrl/main.ini", "[newuser]\nquestions=0x24df3\nalias=true\n");
  auto run = [&](int node, const std::string& alias, int user_number) {
    const std::string node_dir = root + "/node" + std::to_string(node) + "/";
    WriteBbsFile("node" + std::to_string(node) + "/DORINFO1.DEF", SynchronetDorinfo(alias, ""));
    std::vector<std::string> words =
        Words(Substituted(IniValue(section, "cmd"),
                          {{"%n", node_dir}, {"%1", std::to_string(user_number)}, {"%#", std::to_string(node)}}));
    // No `env NAME=VALUE ...`: the drop file's place is SBBSNODE, every
    // further setting is in mirabex.ini.
    EXPECT_EQ(words.front(), "./mirabex");
    std::vector<std::string> environment = SynchronetEnvironment(node_dir, node);
    for (std::string& variable : environment) {
      if (variable.starts_with("SBBSCTRL=")) variable = "SBBSCTRL=" + root + "/ctrl/";
      if (variable.starts_with("SBBSDATA=")) variable = "SBBSDATA=" + root + "/data/";
    }
    PtyDoor door(PtyLaunch{.program = "/usr/bin/env",
                           .arguments = words,
                           .directory = door_dir,
                           .environment = environment,
                           .umask_bits = 077});
    EXPECT_TRUE(door.CallerWaitsFor("Press any key to return to SYNCHRONET TEST BBS")) << Printable(door.Received());
    door.CallerSends("x");
    EXPECT_EQ(door.WaitForEnd(), 0) << Printable(door.Received());
    EXPECT_EQ(Printable(door.Errors()), "");
    return door.Received();
  };

  // User 16 registered with the board's stock questions: no phone, "A
  // friend" as the address, like users 5, 14 and 15.
  const std::string stock = run(1, "TYRELL", 16);
  EXPECT_EQ(stock.find("same address"), std::string::npos) << Printable(stock);
  // With the guide's questions, user 13 gave user 10's phone and address
  // and user 6's real name.
  TempDir::Write(root + "/ctrl/main.ini", questions);
  const std::string asked = run(2, "DECKARD2", 13);
  EXPECT_NE(asked.find("You are already on here as User#6 Hunter"), std::string::npos) << Printable(asked);

  EXPECT_EQ(MaskStamps(TempDir::Read(message_file)),
            MaskStamps("\r\nChecked New User Tyrell at 00:00:00 on 01-01-00\r\n"
                       "Tyrell - Phone and address checks skipped: the board asks no phone number or street address, "
                       "and its address field may hold a survey answer\r\n"
                       "\r\nNo matches for new user Tyrell at 00:00:00 on 01-01-00\r\n"
                       "\r\nChecked New User Deckard2 at 00:00:00 on 01-01-00\r\n"
                       "Deckard2 - Duplicate REAL Name New User#6 & User#13\r\n"
                       "Deckard2 - Duplicate Phone Number New User#10 & User#13\r\n"
                       "Deckard2 - Duplicate Address New User#10 & User#13\r\n"));
  const std::string log = TempDir::Read(door_dir + "/MIRABEX.LOG");
  EXPECT_NE(log.find("  User base synchronet:" + root + "/data/user/user.tab (SBBSDATA; there is no " + door_dir +
                     "/user.lst)\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Setting "), std::string::npos) << log;
  // Nothing of the door's in the board's short-message directory.
  EXPECT_FALSE(std::filesystem::exists(root + "/data/msgs"));
  struct stat st {};
  ASSERT_EQ(::stat(message_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);

  // The guide's telegram to the sysop, a line of mirabex.ini.
  ASSERT_NO_FATAL_FAILURE(
      RunShellBlock(Substituted(GuideBlock(guide,
                                           "printf '%s\\n' MIRABEX_NOTIFY=synchronet:/sbbs/data/ >> "
                                           "/sbbs/xtrn/mirabex/mirabex.ini"),
                                places),
                    source));
  std::filesystem::create_directories(root + "/data/msgs");  // the board's own
  run(1, "DECKARD2", 13);
  EXPECT_NE(TempDir::Read(root + "/data/msgs/0001.msg").find("Deckard2"), std::string::npos)
      << TempDir::Read(door_dir + "/MIRABEX.LOG");
  EXPECT_EQ(TempDir::Read(door_dir + "/MIRABEX.LOG").find("mirabex.ini"), std::string::npos);

  // The extra checks the guide gives for Synchronet, read from mirabex.ini
  // (the fixture's callers came from loopback, which the IP check passes
  // over and names).
  ASSERT_NO_FATAL_FAILURE(RunShellBlock(
      Substituted(GuideBlock(guide, "printf '%s\\n' MIRABEX_CHECKS=all >> /sbbs/xtrn/mirabex/mirabex.ini"), places),
      source));
  run(1, "DECKARD2", 13);
  const std::string checked = TempDir::Read(message_file);
  EXPECT_NE(checked.find("Deckard2 - E-mail and IP checks skipped: the new user's record in the user base "
                         "(synchronet) holds no e-mail address or IP address other than loopback\r\n"),
            std::string::npos)
      << checked;
  EXPECT_EQ(TempDir::Read(door_dir + "/MIRABEX.LOG").find("mirabex.ini"), std::string::npos);
  EXPECT_EQ(TempDir::Read(door_dir + "/MIRABEX.LOG").find("Setting "), std::string::npos);
}

// Synchronet cuts a command line at 100 characters, after it has put in
// the specifiers, and says nothing: every cmd= line of the guide stays
// within that with a long node directory, node number and user number.
TEST(SynchronetGuide, EveryCommandLineFitsTheBoardsHundredCharacters) {
  const std::string guide = Guide("synchronet.md");
  // The socket variant's section loses the stdio bit: multi-user and native.
  EXPECT_EQ(GuideBlock(guide, "settings=0x4001"), "settings=0x4001\n");
  const std::vector<std::pair<std::string, std::string>> longest = {
      {"%n", "/sbbs/node250/"},
      {"%#", "250"},
      {"%1", "99999"},
      {"%H", "1023"},
      {"%j", "/sbbs/data/"},
      {"%k", "/sbbs/ctrl/"},
      {"%f", "/sbbs/node250/DORINFO1.DEF"},
  };
  int lines = 0;
  for (std::size_t at = guide.find("cmd="); at != std::string::npos; at = guide.find("cmd=", at + 4)) {
    std::size_t end = guide.find_first_of("\n`", at);
    const std::string line = guide.substr(at + 4, end - at - 4);
    SCOPED_TRACE(line);
    if (line.empty()) continue;  // the key named in the text
    ++lines;
    const std::string expanded = Substituted(line, longest);
    EXPECT_EQ(expanded.find('%'), std::string::npos) << expanded;
    EXPECT_LE(expanded.size(), 100u) << expanded;
  }
  EXPECT_GE(lines, 2);
}

// Envy as its guide has it: the door directory, the script saved where
// doors.toml names it and run as Envy runs it (the board's directory, the
// node number as the argument, the caller on the pty), door.sys in
// tmp/<node>/ and the board's own users.sqlite3. The new user's login
// (Deckard) is not his real name (Rick Deckard).
TEST_F(BoardLaunch, EnvyAsTheGuideHasIt) {
  const std::string guide = Guide("envy.md");
  const std::string envy = bbs_.Path() + "/envy";
  const std::string doors = bbs_.Path() + "/doors/mirabex";
  const std::vector<std::pair<std::string, std::string>> places = {{"/srv/envy", envy}, {"/srv/doors/mirabex", doors}};
  TempDir source;
  ASSERT_NO_FATAL_FAILURE(RunShellBlock(Substituted(GuideBlock(guide, "mkdir -p /srv/doors/mirabex"), places), source));

  const std::string toml = GuideBlock(guide, "[[door]]");
  EXPECT_EQ(toml, "[[door]]\nkey = \"MIRABEX\"\nscript = \"/srv/doors/mirabex/mirabex.sh\"\n");
  EXPECT_EQ(GuideBlock(guide, "if (getattr(\"total-calls\", \"0\") == \"1\") { rundoor(\"MIRABEX\") }"),
            "if (getattr(\"total-calls\", \"0\") == \"1\") { rundoor(\"MIRABEX\") }\n");
  const std::string script_path = doors + "/mirabex.sh";
  TempDir::Write(script_path, Substituted(GuideBlock(guide, "#!/bin/sh"), places));
  std::filesystem::permissions(script_path, std::filesystem::perms(0755));
  ASSERT_NE(guide.find("    less /srv/doors/mirabex/user1.msg\n"), std::string::npos);
  // The extra checks the guide gives for Envy, a line of mirabex.ini.
  ASSERT_NO_FATAL_FAILURE(RunShellBlock(
      Substituted(
          GuideBlock(guide, "printf '%s\\n' MIRABEX_CHECKS=name,email,similar >> /srv/doors/mirabex/mirabex.ini"),
          places),
      source));

  std::filesystem::create_directories(envy + "/data");
  std::filesystem::copy_file(Fixture("envy/users.sqlite3"), envy + "/data/users.sqlite3");
  // The board's own door.sys, for the user Deckard (2) of the base.
  std::vector<std::string> door_sys;
  {
    const std::string written =
        TempDir::Read(std::string(MIRABEX_SOURCE_DIR) + "/tests/kit/session/data/envy/door.sys");
    for (std::size_t at = 0; at < written.size(); at = written.find("\r\n", at) + 2)
      door_sys.push_back(written.substr(at, written.find("\r\n", at) - at));
  }
  ASSERT_GE(door_sys.size(), 36u);
  door_sys[9] = "Rick Deckard";
  door_sys[25] = "2";
  door_sys[35] = "Deckard";
  WriteBbsFile("envy/tmp/1/door.sys", JoinLines(door_sys, "\r\n"));

  PtyDoor door(PtyLaunch{.program = script_path,
                         .arguments = {"1"},
                         .directory = envy,
                         .environment = {"PATH=/usr/bin:/bin", "TERM=xterm", "HOME=" + envy}});
  ASSERT_TRUE(door.CallerWaitsFor("Press any key to return to BBS")) << Printable(door.Received());
  EXPECT_NE(TempDir::Read(doors + "/MIRABEX.ON").find("Rick Deckard"), std::string::npos);
  door.CallerSends("x");
  EXPECT_EQ(door.WaitForEnd(), 0) << Printable(door.Received());
  EXPECT_EQ(door.Received().find("not in the userfile"), std::string::npos) << Printable(door.Received());
  EXPECT_EQ(MaskStamps(TempDir::Read(doors + "/user1.msg")),
            MaskStamps("\r\nChecked New User Rick Deckard at 00:00:00 on 01-01-00\r\n"
                       "Rick Deckard - Phone and address checks skipped: the user base (envy) keeps no phone numbers "
                       "or addresses\r\n"
                       "\r\nNo matches for new user Rick Deckard at 00:00:00 on 01-01-00\r\n"));
  EXPECT_EQ(TempDir::Read(doors + "/MIRABEX.LOG").find("Setting "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(doors + "/MIRABEX.ON"));
}

// The quoted words of the `args` line of a guide's menu entry.
std::vector<std::string> MenuEntryArguments(const std::string& entry) {
  const std::size_t at = entry.find("  args: [");
  if (at == std::string::npos) return {};
  const std::string line = entry.substr(at, entry.find('\n', at) - at);
  std::vector<std::string> words;
  for (std::size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open)) {
    const std::size_t close = line.find('"', open + 1);
    words.push_back(line.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return words;
}

// ENiGMA½ as its guide has it: the door directory, the entry's `args` with
// the board's places filled in, `cwd`, DOOR.SYS and the board's own base.
// The new user 10 ("Nexus.6", real name Roy Batty) signed up again after
// user 6 ("Nexus Six"), and user 2's login is his real name.
TEST_F(BoardLaunch, EnigmaAsTheGuideHasIt) {
  const std::string guide = Guide("enigma.md");
  const std::string enigma = bbs_.Path() + "/enigma-bbs";
  const std::string doors = bbs_.Path() + "/doors/mirabex";
  const std::vector<std::pair<std::string, std::string>> places = {{"/srv/enigma-bbs", enigma},
                                                                   {"/srv/doors/mirabex", doors}};
  TempDir source;
  ASSERT_NO_FATAL_FAILURE(RunShellBlock(Substituted(GuideBlock(guide, "mkdir -p /srv/doors/mirabex"), places), source));

  const std::string entry = GuideBlock(guide, "doorMirabex: {");
  ASSERT_NE(entry, "");
  for (const char* line : {"  module: abracadabra\n", "    dropFileType: DOOR\n",
                           "    cmd: /srv/doors/mirabex/mirabex\n", "    cwd: /srv/doors/mirabex\n", "    io: stdio\n",
                           "    encoding: cp437\n", "  next: newUserFeedbackToSysOpPreamble\n"})
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  EXPECT_EQ(GuideBlock(guide, "next: doorMirabex"), "next: doorMirabex\n");
  std::vector<std::string> arguments = MenuEntryArguments(entry);
  ASSERT_EQ(arguments, (std::vector<std::string>{"{node}", "QU_DROPFILE={dropFilePath}", "MIRABEX_USER_NUMBER={userId}",
                                                 "MIRABEX_USERS=enigma:/srv/enigma-bbs/db/user.sqlite3"}));
  // What the board fills in.
  for (std::string& argument : arguments)
    argument = Substituted(argument, {{"{node}", "1"},
                                      {"{dropFilePath}", enigma + "/drop/node1/DOOR.SYS"},
                                      {"{userId}", "10"},
                                      {"/srv/enigma-bbs", enigma}});

  // The extra checks the guide gives for ENiGMA½, a line of mirabex.ini.
  ASSERT_NO_FATAL_FAILURE(RunShellBlock(
      Substituted(
          GuideBlock(guide, "printf '%s\\n' MIRABEX_CHECKS=name,email,similar >> /srv/doors/mirabex/mirabex.ini"),
          places),
      source));
  WriteBbsFile("enigma-bbs/drop/node1/DOOR.SYS", EnigmaDoorSys("Roy Batty", "Nexus.6", 10));
  std::filesystem::create_directories(enigma + "/db");
  fixture::MakeEnigmaBase(enigma + "/db/user.sqlite3", {{1, "sam", "Samuel", "Keller", "Springfield"},
                                                        {2, "Roy Batty", "Roy", "Batty", "Los Angeles"},
                                                        {6, "Nexus Six", "Roy", "Batty", "Los Angeles"},
                                                        {10, "Nexus.6", "Roy", "Batty", "Los Angeles"}});
  PtyDoor door(PtyLaunch{.program = Substituted("/srv/doors/mirabex/mirabex", places),
                         .arguments = arguments,
                         .directory = Substituted("/srv/doors/mirabex", places),
                         .environment = {"PATH=/usr/bin:/bin", "TERM=xterm-256color", "PWD=" + doors},
                         .standard_error = StandardError::Pty});
  ASSERT_TRUE(door.CallerWaitsFor("Press any key to return to BBS")) << Printable(door.Received());
  EXPECT_NE(TempDir::Read(doors + "/MIRABEX.ON").find("Roy Batty"), std::string::npos);
  door.CallerSends("x");
  EXPECT_EQ(door.WaitForEnd(), 0) << Printable(door.Received());

  // The older users are named, never the new user himself.
  const std::string received = door.Received();
  EXPECT_NE(received.find("You are already on here as User#2 Roy Batty"), std::string::npos) << Printable(received);
  EXPECT_NE(received.find("You are already on here as User#6 Nexus Six"), std::string::npos) << Printable(received);
  EXPECT_EQ(received.find("User#10"), std::string::npos) << Printable(received);
  EXPECT_NE(received.find("You used illegal charactors in your User Name!"), std::string::npos);
  EXPECT_EQ(MaskStamps(TempDir::Read(doors + "/user1.msg")),
            MaskStamps("\r\nChecked New User Roy Batty at 00:00:00 on 01-01-00\r\n"
                       "Roy Batty - Phone and address checks skipped: the user base (enigma) keeps no phone numbers or "
                       "addresses; e-mail check skipped: the new user's record in the user base (enigma) holds no "
                       "e-mail address\r\n"
                       "Roy Batty - Duplicate REAL Name New User#2 & User#10\r\n"
                       "Roy Batty - Duplicate REAL Name New User#6 & User#10\r\n"
                       "Roy Batty - Illegal Charactors in Username.\r\n"));
  // The drop file is the board's to delete: the door left it in place.
  EXPECT_TRUE(std::filesystem::exists(enigma + "/drop/node1/DOOR.SYS"));
  EXPECT_EQ(TempDir::Read(doors + "/MIRABEX.LOG").find("Setting "), std::string::npos);
}

// WWIV as its guide has it: the door directory, mirabex.cfg naming the
// board's data directory and mirabex.ini made by the guide's commands,
// NEWUSER_CMD run as the board runs it (through bash -c in the board's root,
// %N %R %H filled in, the caller's socket inherited, nothing of the door's
// settings in the environment), with the drop files and the user base a
// WWIV 5.9 board wrote: door.sys of 0 minutes for user 2, whose real name
// user 3 has too.
TEST_F(BoardLaunch, WwivAsTheGuideHasIt) {
  const std::string guide = Guide("wwiv.md");
  ASSERT_TRUE(guide.starts_with("# Mirabex on WWIV\n"));
  ASSERT_NE(guide.find("\n## The whole setup\n"), std::string::npos);
  const std::string wwiv = bbs_.Path() + "/wwiv";
  const std::string doors = bbs_.Path() + "/doors/mirabex";
  const std::vector<std::pair<std::string, std::string>> places = {{"/srv/wwiv", wwiv}, {"/srv/doors/mirabex", doors}};
  TempDir source;
  ASSERT_NO_FATAL_FAILURE(RunShellBlock(Substituted(GuideBlock(guide, "mkdir -p /srv/doors/mirabex"), places), source));
  const std::string ini_block =
      GuideBlock(guide,
                 "printf '%s\\n' QU_CONSOLE=none QU_MINUTES=30 MIRABEX_NOTIFY=wwiv:/srv/wwiv/gfiles > "
                 "/srv/doors/mirabex/mirabex.ini");
  ASSERT_NO_FATAL_FAILURE(RunShellBlock(Substituted(ini_block, places), source));
  // The extra checks the guide gives for WWIV, a further line of mirabex.ini.
  ASSERT_NO_FATAL_FAILURE(
      RunShellBlock(Substituted(GuideBlock(guide,
                                           "printf '%s\\n' MIRABEX_CHECKS=name,phone,address,email,similar >> "
                                           "/srv/doors/mirabex/mirabex.ini"),
                                places),
                    source));
  ASSERT_NE(guide.find("    less /srv/doors/mirabex/user1.msg\n"), std::string::npos);
  EXPECT_NE(guide.find("checks no duplicate"), std::string::npos);
  EXPECT_NE(guide.find("## What WWIV asks a new user\n"), std::string::npos);

  // The line of wwiv.ini, and what the board makes of it for node 1.
  const std::string line = GuideBlock(guide,
                                      "NEWUSER_CMD = cd /srv/doors/mirabex && exec ./mirabex %N QU_DROPFILE=%R "
                                      "QU_COM1=fd:%H");
  ASSERT_NE(line, "");
  const std::string temp = wwiv + "/e/1/temp";
  const std::string command =
      Substituted(line.substr(std::string("NEWUSER_CMD = ").size(), line.size() - 15),
                  {{"%N", "1"}, {"%R", temp + "/door.sys"}, {"%H", "3"}, {"/srv/doors/mirabex", doors}});

  const std::string fixture = std::string(MIRABEX_SOURCE_DIR) + "/tests/kit/session/data/wwiv/";
  std::filesystem::create_directories(temp);
  for (const char* name : {"door.sys", "door32.sys", "dorinfo1.def", "chain.txt"})
    std::filesystem::copy_file(fixture + name, temp + "/" + name);
  std::filesystem::create_directories(wwiv + "/data");
  std::filesystem::copy_file(Fixture("wwiv/user.lst"), wwiv + "/data/user.lst");
  std::filesystem::create_directories(wwiv + "/gfiles");
  const std::string earlier = "   21:48:02 New user DECKARD #2\r\n";
  TempDir::Write(wwiv + "/gfiles/inst-001.log", earlier);

  DoorProcess door({.program = "/bin/bash",
                    .directory = wwiv,
                    .arguments = {"-c", command},
                    .environment = {"QU_COM1", "QU_CONSOLE", "HOME=" + wwiv}});
  ASSERT_TRUE(door.CallerWaitsFor("Press any key to return to BBS")) << door.Transcript();
  EXPECT_NE(TempDir::Read(doors + "/MIRABEX.ON").find("Rick Deckard"), std::string::npos);
  door.CallerSends(" ");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
  EXPECT_EQ(door.Local(), "");
  EXPECT_NE(door.Caller().find("You are already on here as User#3 BLADE RUNNER"), std::string::npos)
      << Printable(door.Caller());
  EXPECT_EQ(MaskStamps(TempDir::Read(doors + "/user1.msg")),
            MaskStamps("\r\nChecked New User Rick Deckard at 00:00:00 on 01-01-00\r\n"
                       "Rick Deckard - Duplicate REAL Name New User#3 & User#2\r\n"));
  EXPECT_EQ(MaskStamps(TempDir::Read(wwiv + "/gfiles/inst-001.log")),
            MaskStamps(earlier + "Mirabex: new user DECKARD (#2) on node 1 at 00:00:00 on 01-01-00: 1 finding\r\n\r\n"
                                 "Checked New User Rick Deckard at 00:00:00 on 01-01-00\r\n"
                                 "Rick Deckard - Duplicate REAL Name New User#3 & User#2\r\n"));
  const std::string log = TempDir::Read(doors + "/MIRABEX.LOG");
  EXPECT_NE(log.find("  User base wwiv:" + wwiv + "/data/user.lst (a user.lst in WWIV's layout)\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("exit 0 Normal Exit  checked  findings 1"), std::string::npos) << log;
  EXPECT_EQ(log.find("Setting "), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(doors + "/MIRABEX.ON"));
  // The drop files are the board's: the door left them in place.
  EXPECT_TRUE(std::filesystem::exists(temp + "/door.sys"));
}

}  // namespace
