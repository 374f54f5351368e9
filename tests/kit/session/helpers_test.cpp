/*
 * Checks the text, number, clock and file helpers against literal results. The text and number
 * cases need no set-up, while the date and time cases install a fake clock to get fixed stamps.
 * The file cases share a fixture that works in a temporary directory, so the relative names they
 * pass are looked up there. A helper that ends the process throws proc::ProcessEnd in these tests,
 * and the exit code is then read from proc.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "kit/session/clock_helpers.h"
#include "kit/session/file_helpers.h"
#include "kit/session/session_state.h"
#include "kit/session/text_helpers.h"
#include "platform/console/console.h"
#include "platform/dos/ascii.h"
#include "platform/dos/paths.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace {

struct TextCase {
  const char* input;
  const char* expected;
};

TEST(NameCase, CapitalisesWordsAfterBlanksAndHyphens) {
  // Only a blank or a hyphen starts a new word, so the letter after an apostrophe or after a byte
  // such as 84h is made small. Bytes above 7Fh keep their value. The literal is split after 8Eh
  // because a hex escape takes in every hex digit that follows, and B and C are such digits.
  const TextCase cases[] = {
      {"JOHN SMITH", "John Smith"},
      {"mary-ann o'neil", "Mary-Ann O'neil"},
      {"McDONALD", "Mcdonald"},
      {"  x", "  X"},
      {"", ""},
      {"a-b c", "A-B C"},
      {"\x8E"
       "BC",
       "\x8E"
       "bc"},
      {"john\x84smith", "John\x84smith"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(NameCase(c.input).View(), c.expected) << c.input;
}

TEST(UpperText, ChangesOnlyAToZ) {
  EXPECT_EQ(UpperText("on \x84z").View(), "ON \x84Z");
  EXPECT_EQ(dos::LowCase('Q'), 'q');
  EXPECT_EQ(dos::LowCase('\x8E'), '\x8E');
}

TEST(Trim, RemovesSpacesOnly) {
  EXPECT_EQ(TrimLeading("   ").View(), "");
  EXPECT_EQ(TrimTrailing("ab  ").View(), "ab");
  EXPECT_EQ(TrimLeading("  a b ").View(), "a b ");
  // A tab is not a space here, so it also shields the text from trimming.
  EXPECT_EQ(TrimTrailing("\tab\t").View(), "\tab\t");
}

TEST(Numbers, TextAndValue) {
  EXPECT_EQ(NumberText(0).View(), "0");
  EXPECT_EQ(NumberText(-1).View(), "-1");
  EXPECT_EQ(NumberText(2147483647).View(), "2147483647");
  // Written as a subtraction because 2147483648 does not fit an int, so its negated literal would
  // have a wider type.
  EXPECT_EQ(NumberText(-2147483647 - 1).View(), "-2147483648");
  // Leading blanks and a sign are accepted, but a trailing blank or other stray character makes
  // the whole value 0. Larger numbers wrap to 16 bits: 65537 - 65536 = 1 and 40000 - 65536 =
  // -25536.
  const struct {
    const char* text;
    std::int16_t value;
  } values[] = {{"120", 120}, {"  -5", -5}, {"+7", 7},    {"30 ", 0},       {"", 0},
                {"-", 0},     {"1a", 0},    {"65537", 1}, {"40000", -25536}};
  for (const auto& v : values) EXPECT_EQ(NumberValue(v.text), v.value) << v.text;
}

TEST(Texts, LongerValuesKeepTheirFirstCharacters) {
  Text35 name = std::string(40, 'x') + "";
  EXPECT_EQ(name.size(), 35u);
  Text8 flags = "XXXXXXXXXX";
  EXPECT_EQ(flags.View(), "XXXXXXXX");
}

TEST(ClockTexts, PadWithZerosAndCutTheYear) {
  FakeClock clock(2000, 2, 6, 9, 5, 30);
  clock.Install();
  EXPECT_EQ(TimeText().View(), "09:05:30");
  EXPECT_EQ(DateText().View(), "02-06-00");
  clock.Set(1992, 3, 14, 14, 2, 11);
  EXPECT_EQ(DateText().View(), "03-14-92");
  EXPECT_EQ(TimeText().View(), "14:02:11");
}

// Each test starts with the process state reset, the session at its defaults and the console
// without a descriptor, so an exit code or output target from an earlier test cannot leak in.
class FileHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    proc::ResetForTest();
    SetSessionDefaults();
    console::ResetConsoleForTest(-1);
  }
  TempDir dir_;
};

TEST_F(FileHelpers, ExistsAndSize) {
  TempDir::Write("PLAIN.TXT", "12345");
  TempDir::Write(".hidden", "123");
  std::filesystem::create_directory("SUB");
  // Names match without regard to case, and wildcards are accepted. A size of 0 does not mean a
  // missing file: the directory and the dot file exist, yet both report 0.
  EXPECT_TRUE(FileExists("plain.txt"));
  EXPECT_EQ(FileSize("Plain.Txt"), 5u);
  EXPECT_TRUE(FileExists("SUB"));
  EXPECT_EQ(FileSize("SUB"), 0u);
  EXPECT_TRUE(FileExists(".hidden"));
  EXPECT_EQ(FileSize(".hidden"), 0u);
  EXPECT_TRUE(FileExists("PLAIN.*"));
  EXPECT_FALSE(FileExists("MISSING"));
  EXPECT_EQ(FileSize("MISSING"), 0u);
}

TEST_F(FileHelpers, DeleteIfExists) {
  TempDir::Write("ORBELTA.ON", "x");
  DeleteIfExists("orbelta.on");
  EXPECT_FALSE(std::filesystem::exists("ORBELTA.ON"));
  EXPECT_NO_THROW(DeleteIfExists("orbelta.on"));
}

TEST_F(FileHelpers, DeleteOfAReadOnlyFileIsARunTimeError) {
  // POSIX lets a read-only file be unlinked if its directory is writable, so the expected error 5
  // depends on the file's own mode being respected.
  TempDir::Write("LOCKED", "x");
  ::chmod("LOCKED", 0444);
  try {
    DeleteIfExists("LOCKED");
    FAIL() << "no error";
  } catch (const proc::ProcessEnd&) {
    EXPECT_EQ(proc::ExitCode(), 5);
    // An error address marks a run-time error, as opposed to an end the program asked for.
    EXPECT_TRUE(proc::ErrorAddr().has_value());
  }
}

TEST_F(FileHelpers, DirPrefixResults) {
  std::filesystem::create_directory("BBS");
  // An empty name gives the root, and a backslash is added only where none is there. The caller's
  // spelling is kept, even when the directory on disk is written in other case.
  EXPECT_EQ(DirPrefix("").View(), "\\");
  EXPECT_EQ(DirPrefix("bbs").View(), "bbs\\");
  EXPECT_EQ(DirPrefix("bbs\\").View(), "bbs\\");
  const std::string absolute = dir_.Path() + "/BBS";
  EXPECT_EQ(DirPrefix(absolute).View(), absolute + "\\");
  EXPECT_EQ(DirPrefix("C:\\").View(), "C:\\");
  EXPECT_EQ(std::filesystem::current_path(), dir_.Path());
}

TEST_F(FileHelpers, DirPrefixOfAMissingDirectoryEndsWithSix) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  console::ResetConsoleForTest(pipe_fds[1]);
  try {
    DirPrefix("NOWHERE\\");
    FAIL() << "no end";
  } catch (const proc::ProcessEnd&) {
    EXPECT_EQ(proc::ExitCode(), 6);
  }
  // Flush while the console still writes to the pipe. With the write end closed before the read,
  // missing output gives a count of 0 and a failed check instead of a test that hangs.
  console::Flush();
  console::ResetConsoleForTest(-1);
  ::close(pipe_fds[1]);
  char buffer[512];
  ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
  ::close(pipe_fds[0]);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)),
            "A Directory Change error has occured trying to locate\r\nNOWHERE\r\n");
}

TEST_F(FileHelpers, DirPrefixOfAMissingDriveEndsWithSix) {
  try {
    DirPrefix("Q:\\BBS");
    FAIL() << "no end";
  } catch (const proc::ProcessEnd&) {
    EXPECT_EQ(proc::ExitCode(), 6);
  }
}

}  // namespace
