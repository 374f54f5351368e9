// The final screen written to QU_SCREEN.
#include "platform/console/screen_dump.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../support/temp_dir.h"
#include "platform/console/bios_console.h"
#include "platform/console/console.h"
#include "platform/console/output_target.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/video/video.h"
#include "tests/support/fresh_platform.h"

namespace {

class ScreenDumpTest : public testing::Test {
 protected:
  void SetUp() override {
    FreshPlatform();
    setenv("QU_CONSOLE", "none", 1);
  }
  void TearDown() override {
    unsetenv("QU_CONSOLE");
    unsetenv("QU_SCREEN");
    console::ResetConsoleForTest();
  }
};

// The dump has 25 character lines, a blank line, 25 attribute lines and the cursor line, 52 in
// all.
TEST_F(ScreenDumpTest, FormatIsCharactersBlankLineAttributesCursor) {
  console::Write("\x1b[1;33mHello\x01\x1b[25;79H\x1b[0;44m\xC9");
  console::GotoXY(12, 7);
  const std::string dump = console::FormatScreenDump(video::ScreenBuffer(), 12, 7);

  std::vector<std::string> lines;
  std::size_t start = 0;
  // start ends up one past the last LF, so it equals the size only if no unterminated text
  // follows.
  for (std::size_t lf; (lf = dump.find('\n', start)) != std::string::npos; start = lf + 1) {
    lines.push_back(dump.substr(start, lf - start));
  }
  ASSERT_EQ(start, dump.size());  // the last line ends with LF too
  ASSERT_EQ(lines.size(), 52u);
  // Code 0x01 is written as a UTF-8 character of three bytes but still counts as one cell: 5 + 1 +
  // 74 = 80.
  EXPECT_EQ(lines[0], "Hello\u263A" + std::string(74, ' '));
  EXPECT_EQ(lines[24], std::string(78, ' ') + "\u2554 ");
  EXPECT_EQ(lines[25], "");
  // Two hex digits per cell: six yellow cells, then the first untouched one in 07.
  EXPECT_EQ(lines[26].substr(0, 14), "0E0E0E0E0E0E07");
  EXPECT_EQ(lines[26].size(), 160u);
  // Offset 156 is (79 - 1) * 2, so this covers columns 79 and 80.
  EXPECT_EQ(lines[50].substr(156), "1707");
  EXPECT_EQ(lines[51], "cursor 12 7");

  console::ScreenDump parsed;
  // Parsing must undo the mapping, giving the original bytes 0x01 and 0xC9 back.
  ASSERT_TRUE(console::ParseScreenDump(dump, parsed));
  EXPECT_EQ(parsed.Text(1), "Hello\x01");
  EXPECT_EQ(parsed.Char(79, 25), '\xC9');
  EXPECT_EQ(parsed.Attribute(1, 1), 0x0E);
  EXPECT_EQ(parsed.Attribute(79, 25), 0x17);
  EXPECT_EQ(parsed.Text(2), "");
  EXPECT_EQ(parsed.cursor_column, 12);
  EXPECT_EQ(parsed.cursor_row, 7);
}

TEST_F(ScreenDumpTest, ParseRefusesWhatIsNotADump) {
  console::ScreenDump parsed;
  EXPECT_FALSE(console::ParseScreenDump("", parsed));
  EXPECT_FALSE(console::ParseScreenDump("hello\n", parsed));
  std::string dump = console::FormatScreenDump(video::ScreenBuffer(), 1, 1);
  EXPECT_TRUE(console::ParseScreenDump(dump, parsed));
  // "cursor 1 1" and its LF are 11 bytes, so cutting 12 also takes the LF that ends the last
  // attribute line.
  EXPECT_FALSE(console::ParseScreenDump(dump.substr(0, dump.size() - 12), parsed));
}

TEST_F(ScreenDumpTest, WrittenAtTheEndOfTheProcess) {
  TempDir dir;
  // The name has to be resolved before the program changes directory, or the dump would land in
  // "/".
  setenv("QU_SCREEN", "final.scr", 1);  // relative to the directory at the start
  proc::RunProgram([] {
    console::OpenConsole();
    console::Write("\x1b[2;3H\x1b[1;5;31mAlarm");
    // The door may change directory before its end.
    if (chdir("/") != 0) proc::EndProcess(1);
    proc::EndProcess(0);
  });
  // The program ran inside this process, so its change to "/" is still in force and has to be
  // undone.
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  EXPECT_EQ(proc::ExitCode(), 0);
  console::ScreenDump parsed;
  ASSERT_TRUE(console::ParseScreenDump(TempDir::Read(dir.Path() + "/final.scr"), parsed));
  EXPECT_EQ(parsed.Text(2), "  Alarm");
  // Bright blinking red on black is 4 + 8 + 0x80, or 0x8C. Five letters from column 3 leave the
  // cursor at 8.
  EXPECT_EQ(parsed.Attribute(3, 2), 0x8C);
  EXPECT_EQ(parsed.cursor_column, 8);
  EXPECT_EQ(parsed.cursor_row, 2);
}

// The final screen is written as the logs are: a link in its place is
// never followed, a FIFO never written (nor waited for, had it no reader),
// a file of other names never overwritten. (A linked screen file used to
// overwrite its target; a FIFO held the caller at the door's end.)
TEST_F(ScreenDumpTest, NeverWrittenThroughALinkOrIntoAFifo) {
  TempDir dir;
  TempDir::Write("victim", "precious");
  ASSERT_EQ(::symlink("victim", "linked.scr"), 0);
  ASSERT_EQ(::link("victim", "hard.scr"), 0);
  ASSERT_EQ(::mkfifo("fifo.scr", 0600), 0);
  const int reader = ::open("fifo.scr", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const char* name : {"linked.scr", "hard.scr", "fifo.scr"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(console::WriteScreenDump(dir.Path() + "/" + name), 0);
  }
  EXPECT_EQ(TempDir::Read("victim"), "precious");
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0);
  ::close(reader);
  EXPECT_EQ(console::WriteScreenDump(dir.Path() + "/plain.scr"), 0);
}

}  // namespace
