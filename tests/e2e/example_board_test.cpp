// The example board as `make run` uses it: its user list built by the
// user-list tool, read back by the door's own record decoder, and the door's
// local run on it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/e2e/board.h"
#include "tests/e2e/caller_texts.h"
#include "tests/e2e/door_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_list_record.h"

// Handed to the tool as it is, unlike the door's environment, which DoorProcess builds afresh.
extern char** environ;

namespace {

// The tool is looked for beside the door's binary, in the same build directory.
const std::filesystem::path UserListTool = std::filesystem::path(MIRABEX_BINARY).parent_path() / "userlist";
const std::filesystem::path ExampleBoard = std::filesystem::path(MIRABEX_SOURCE_DIR) / "examples" / "board";

// The code stays -1 when the tool could not be started or was ended by a signal, so it matches
// none of the codes the tests expect.
struct ToolRun {
  int code = -1;
  std::string output;
};

// Runs the user-list tool in the current directory; its standard output is
// kept, its standard error dropped.
ToolRun RunUserList(const std::vector<std::string>& arguments) {
  // The first string is the program's path, which serves as argv[0] as well as the file to start.
  // The pointers taken below need this vector to stay unchanged until the spawn.
  std::vector<std::string> strings = {UserListTool.string()};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The actions run in the child in the order they were added. Only standard output goes to the
  // pipe, so error messages never mix with the listing being compared.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Must come before the reading loop: while the test itself holds a writing end, read never
  // reports the end of the output.
  close(out[1]);
  ToolRun run;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  // Without a child there is nothing to wait for. The pipe was read first and gave its end at
  // once.
  if (spawned != 0) return run;
  int status = 0;
  // Waiting comes after reading to the end. The other way round, a tool with more output than the
  // pipe holds would block in write while the test blocked here.
  waitpid(pid, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class ExampleBoardTest : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp, so neither the copy nor the test body runs without the tool.
  // The copy is not recursive: it takes the files of the example but not its subdirectories. Tests
  // change only their own copy.
  void SetUp() override {
    if (!std::filesystem::exists(UserListTool)) GTEST_SKIP() << "the userlist tool is not built";
    std::filesystem::copy(ExampleBoard, dir.Path());
  }
  TempDir dir;
};

TEST_F(ExampleBoardTest, TheToolWritesRecordsTheDoorReads) {
  ASSERT_EQ(RunUserList({"make", "users.txt", "user.lst"}).code, 0);
  std::string list = TempDir::Read("user.lst");
  // The list must hold six records, enough to reach user 6, the highest number compared below.
  ASSERT_EQ(list.size(), 6 * UserRecordSize);

  struct Expected {
    std::int16_t number;
    std::string name, real_name, address, phone;
  };
  const Expected expected[] = {
      {1, "Sam Keller", "Samuel Keller", "1 Board Lane, Springfield", "555-0100"},
      {3, "Jane Doe", "Jane Doe", "7 Elm Street, Springfield", "555-0123"},
      {5, "Zo\x89 Martin", "Zoe Martin", "3 Rue Haute, Lyon", "555-0177"},
      {6, "John Smith", "John Smith", "14 Mill Road, Springfield", "555-0123"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    // User n is expected in the nth record: user 5 starts after four records, at 4 *
    // UserRecordSize.
    const auto* bytes = reinterpret_cast<const unsigned char*>(list.data()) + (e.number - 1) * UserRecordSize;
    // Decoding with the door's own decoder ties the tool's layout to what the door reads, rather
    // than to a second description of the record in this test.
    UserListRecord record = DecodeUserRecord(bytes);
    EXPECT_EQ(record.UserNumber, e.number);
    EXPECT_EQ(record.Name.Str(), e.name);
    EXPECT_EQ(record.RealName.Str(), e.real_name);
    EXPECT_EQ(record.Address.Str(), e.address);
    EXPECT_EQ(record.Phone.Str(), e.phone);
    // Nothing but zeros after the user number.
    constexpr std::size_t unused = user_record::UnusedOffset;
    // Compares from the unused offset to the end of the record, so leftovers from a neighbouring
    // record or from uncleared memory would show up.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + unused, UserRecordSize - unused),
              std::string(UserRecordSize - unused, '\0'));
  }
}

TEST_F(ExampleBoardTest, TheListingShowsNoRawByteAndReadsBackAsTheSource) {
  ASSERT_EQ(RunUserList({"make", "users.txt", "user.lst"}).code, 0);
  ToolRun listing = RunUserList({"list", "user.lst"});
  ASSERT_EQ(listing.code, 0);
  for (char c : listing.output) {
    auto byte = static_cast<unsigned char>(c);
    // Accepts line feeds and printable ASCII only. Byte 0x89 in the name of user 5 would fail here
    // if the tool printed it unescaped.
    EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7F)) << "raw byte " << int{byte};
  }
  // The doubled backslash makes this the four characters \x89 in the listing, not the byte itself.
  EXPECT_NE(listing.output.find("Zo\\x89 Martin | Zoe Martin"), std::string::npos) << listing.output;

  // A source with bars, backslashes and edge blanks survives list and make.
  TempDir::Write("odd.txt", "7| a\\|b | c\\\\d |\\x20e\\x20|\\x01\n");
  ASSERT_EQ(RunUserList({"make", "odd.txt", "odd.lst"}).code, 0);
  // Decodes from the very start of the list, not from a place worked out from the number 7. A
  // string returned by value lives until the end of this statement, so the pointer holds while the
  // decoder runs.
  UserListRecord odd = DecodeUserRecord(reinterpret_cast<const unsigned char*>(TempDir::Read("odd.lst").data()));
  // An escaped bar belongs to the field instead of ending it, and the plain blanks around the
  // field are dropped.
  EXPECT_EQ(odd.Name.Str(), "a|b");
  EXPECT_EQ(odd.RealName.Str(), "c\\d");
  // Blanks written as \x20 survive the trimming that removes plain ones, which is how a field can
  // begin or end with a blank.
  EXPECT_EQ(odd.Address.Str(), " e ");
  EXPECT_EQ(odd.Phone.Str(), "\x01");
  // The listing has to bring back the escapes for the bar, the backslash, the edge blanks and the
  // control byte, or it could not serve as a source again.
  EXPECT_NE(RunUserList({"list", "odd.lst"}).output.find("7  a\\|b | c\\\\d | \\x20e\\x20 | \\x01"), std::string::npos);
}

TEST_F(ExampleBoardTest, ExitCodesTellUsageFromFileTrouble) {
  // Three fields, where the source line of the test above has five: the number and four texts.
  TempDir::Write("bad.txt", "1|too|few fields\n");
  // One whole record and 10 bytes of a second, so the size is no multiple of the record size.
  TempDir::Write("partial.lst", std::string(UserRecordSize + 10, '\0'));
  struct Case {
    std::vector<std::string> arguments;
    int code;
  };
  // Code 1 stands for a wrong command line: no command, an unknown one, a missing file name, or a
  // user number that is not a number. Code 2 stands for files that are missing, malformed or
  // cannot be written. In the last case record 2 would start where only 10 bytes are left.
  const Case cases[] = {
      {{}, 1},
      {{"make", "users.txt"}, 1},
      {{"frobnicate", "user.lst"}, 1},
      {{"show", "users.txt", "zero"}, 1},
      {{"make", "missing.txt", "out.lst"}, 2},
      {{"make", "bad.txt", "out.lst"}, 2},
      {{"make", "users.txt", "no/such/dir/user.lst"}, 2},
      {{"list", "missing.lst"}, 2},
      {{"list", "partial.lst"}, 2},
      {{"show", "partial.lst", "2"}, 2},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Joined only to name the failing case in the message.
    for (const std::string& a : c.arguments) shown += a + " ";
    EXPECT_EQ(RunUserList(c.arguments).code, c.code) << shown;
  }
}

TEST_F(ExampleBoardTest, TheLocalRunFindsJohnSmithsPhoneNumber) {
  ASSERT_EQ(RunUserList({"make", "users.txt", "user.lst"}).code, 0);
  // The sysop's message file is read from this directory below, and the copy made in SetUp brings
  // no subdirectories.
  std::filesystem::create_directory("MSG");
  DoorProcess door({.directory = dir.Path(), .keyboard = true});
  // The key is sent only after the prompt has appeared, so it answers the prompt and nothing
  // before it.
  ASSERT_TRUE(door.LocalWaitsFor("Press any key to return to THE MIRABEX EXAMPLE BOARD")) << door.Transcript();
  door.SysopTypes("\r");
  EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();

  // John Smith, user 6, and Jane Doe, user 3, share 555-0123 in the example's list. Sam Keller,
  // who is informed, is user 1, which is why the message is read from user1.msg.
  EXPECT_NE(door.Local().find(Yellow + "You used the same phone number as User#3 Jane Doe\r\n" + LightMagenta +
                              "Informing Sam Keller\r\n"),
            std::string::npos)
      << door.Transcript();
  // Valid only after WaitForEnd, which reads the remaining output; ends_with also proves that
  // nothing follows the exit line.
  EXPECT_TRUE(door.Local().ends_with(ExitReason("\xFE Normal Exit"))) << door.Transcript();
  // The time and date differ from run to run, so they are masked before comparing. Printable on
  // both sides makes a difference in line ends visible in the failure message.
  EXPECT_EQ(Printable(MaskStamps(TempDir::Read("MSG/user1.msg"))),
            Printable("\r\nChecked New User John Smith at HH:MM:SS on MM-DD-YY\r\n"
                      "John Smith - Duplicate Phone Number New User#3 & User#6\r\n"));
  EXPECT_FALSE(std::filesystem::exists("MIRABEX.ON"));
}

}  // namespace

namespace {

// `make run`'s script, as a sysop runs it: a fresh copy of the example, the
// door's exit code in words, the sysop message file; NAME calls as another
// caller.
TEST(RunExampleTest, NameCallsAsAnotherCallerAndTheExitCodeIsToldInWords) {
  TempDir scratch;
  const std::string build = std::filesystem::path(MIRABEX_BINARY).parent_path().string();
  const std::string out = scratch.Path() + "/out.txt";
  // printf supplies a single key on standard input, followed by its end. NAME stands after the
  // pipe sign, so it applies to the script alone. The single quotes keep paths with blanks
  // together, and both output streams end up in one file.
  const std::string command = "cd '" + std::string(MIRABEX_SOURCE_DIR) + "' && printf x | NAME='J.R. EWING' " +
                              "tools/run-example.sh '" + build + "' '" + scratch.Path() + "/board' >'" + out + "' 2>&1";
  // std::system returns a wait status, not the exit code itself, hence WIFEXITED and WEXITSTATUS
  // below.
  const int status = std::system(command.c_str());
  const std::string text = TempDir::Read(out);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_NE(text.find("The door ended with exit code 0 (normal end)."), std::string::npos) << text;
  // The name passed in capitals is expected as "J.r. Ewing". The text is compared letter by
  // letter, so its spelling has to stay as the door writes it.
  EXPECT_NE(text.find("J.r. Ewing - Illegal Charactors in Username."), std::string::npos) << text;
  // The example itself is left as it is.
  EXPECT_EQ(TempDir::Read(std::string(MIRABEX_SOURCE_DIR) + "/examples/board/DORINFO1.DEF").find("EWING"),
            std::string::npos);
}

// `make run`'s build says nothing while it goes well, and shows its errors
// when it fails: here CMake's, for a generator there is not.
TEST(RunExampleTest, AFailedBuildShowsItsErrors) {
  TempDir scratch;
  const std::string out = scratch.Path() + "/out.txt";
  // CMake rejects the unknown generator while configuring, so the failure comes before anything is
  // compiled.
  const std::string command = "cd '" + std::string(MIRABEX_SOURCE_DIR) + "' && tools/quiet-build.sh '" +
                              scratch.Path() + "/build' 1 -G 'No Such Generator' >'" + out + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string text = TempDir::Read(out);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  // The script must pass the failure on as its own exit code; a zero here would let `make run` go
  // on after a broken build.
  EXPECT_EQ(WEXITSTATUS(status), 1) << text;
  EXPECT_NE(text.find("The build failed:"), std::string::npos) << text;
  EXPECT_NE(text.find("No Such Generator"), std::string::npos) << text;
  // The log lies inside the build directory given as the script's first argument, here below the
  // scratch directory.
  EXPECT_NE(text.find("The whole output is in " + scratch.Path() + "/build/run-build.log."), std::string::npos) << text;
}

}  // namespace
