// The Synchronet telegram: appended after a message already waiting,
// created when missing, never through a link or into a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/notify/synchronet_telegram.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Checks the naming of a user's telegram file, the wrapping of a report to the telegram's width,
// and the appending of text to the file. Each is tried alone; no test hands one's result to the
// next. AppendTelegram returns an empty string when it has written, and otherwise the path
// followed by the reason. The file tests use relative paths, which works because the fixture's
// temporary directory is the current one while a test runs.
TEST(SynchronetTelegram, TheFileIsTheUsersNumberInFourDigitsBelowMsgs) {
  EXPECT_EQ(TelegramFile("/sbbs/data/", 1), "/sbbs/data/msgs/0001.msg");
  EXPECT_EQ(TelegramFile("/sbbs/data", 42), "/sbbs/data/msgs/0042.msg");
  // Four digits are the least, not the most: a longer number is not cut.
  EXPECT_EQ(TelegramFile("/sbbs/data", 12345), "/sbbs/data/msgs/12345.msg");
}

class Telegram : public ::testing::Test {
 protected:
  // dir_ is built before SetUp runs, so msgs lands in the temporary directory. The tests need it
  // there: AppendTelegram creates a missing file but not a missing directory.
  void SetUp() override { fs::create_directory("msgs"); }
  TempDir dir_;
};

TEST_F(Telegram, AMessageAlreadyWaitingIsKeptApartByOneEmptyLineAndAMissingFileIsCreated) {
  TempDir::Write("msgs/0001.msg", "\x01n\x01hTelegram from Deckard:\r\nCall me.\r\n");
  EXPECT_EQ(AppendTelegram("msgs/0001.msg", "Mirabex: report\r\nline\r\n"), "");
  EXPECT_EQ(TempDir::Read("msgs/0001.msg"),
            "\x01n\x01hTelegram from Deckard:\r\nCall me.\r\n\r\nMirabex: report\r\nline\r\n");
  EXPECT_EQ(AppendTelegram("msgs/0002.msg", "new\r\n"), "");
  EXPECT_EQ(TempDir::Read("msgs/0002.msg"), "new\r\n");
}

TEST_F(Telegram, TheGapIsOneEmptyLineWhateverTheMessageBeforeEndsIn) {
  // What is added depends on the line ends already there: "one" gets two, "one\n" gets one,
  // "one\n\n" none. Those added are CRLF even after LF lines, and a file holding just "\r\n"
  // already counts as ending in an empty line.
  const std::pair<const char*, const char*> cases[] = {
      {"one\r\n\r\n", "one\r\n\r\nnext\r\n"},  // a telegram of the door's own
      {"one\n\n", "one\n\nnext\r\n"},
      {"one\n", "one\n\r\nnext\r\n"},  // the board's LF lines
      {"one", "one\r\n\r\nnext\r\n"},  // a last line without its end
      {"\r\n", "\r\nnext\r\n"},
  };
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before);
    TempDir::Write("msgs/0003.msg", before);
    EXPECT_EQ(AppendTelegram("msgs/0003.msg", "next\r\n"), "");
    EXPECT_EQ(TempDir::Read("msgs/0003.msg"), after);
  }
}

TEST(TelegramText, LongLinesBreakAtABlankWithinSeventyNineColumnsAndAnEmptyLineFollows) {
  const std::string line79(79, 'x');
  // "not" ends at column 72 and " checked:" would reach 81, so the line breaks between them. The
  // 79 x's fit exactly and stay whole. The 100 y's offer no blank, so they are cut into 79 and 21.
  const std::string report =
      "Mirabex: new user John Smith (#5) on node 1 at 14:02:11 on 12-22-26: not checked: the door was turned "
      "away\r\n" +
      line79 + "\r\n" + std::string(100, 'y') + "\r\n\r\nshort\r\n";
  EXPECT_EQ(TelegramText(report),
            "Mirabex: new user John Smith (#5) on node 1 at 14:02:11 on 12-22-26: not\r\n"
            "  checked: the door was turned away\r\n" +
                line79 + "\r\n" + std::string(79, 'y') + "\r\n  " + std::string(21, 'y') + "\r\n\r\nshort\r\n\r\n");
  // The break never lands inside a word, nor leaves a line past the width.
  const std::string words = "Jane Doe - Duplicate Address New User#2 & User#5 and   more  words  after that " +
                            std::string("turned away ") + "again and again and again and again and again and again";
  // The lambda's vector is a temporary, which the range-for keeps alive until the loop ends.
  for (const std::string& piece : [&] {
         std::vector<std::string> pieces;
         const std::string telegram = TelegramText(words + "\r\n");
         std::string_view text = telegram;
         while (!text.empty()) {
           // Copied into a string of its own, because the view points into telegram, which is gone
           // once the lambda returns.
           pieces.emplace_back(text.substr(0, text.find("\r\n")));
           // Relies on the telegram ending in CRLF: without a match, npos + 2 would wrap round to
           // 1 and the loop would creep on by single characters.
           text.remove_prefix(text.find("\r\n") + 2);
         }
         return pieces;
       }()) {
    EXPECT_LE(piece.size(), TelegramWidth) << piece;
    // The blanks at a break are dropped, not left at the line's end; the runs of blanks in words
    // are there to try this.
    EXPECT_FALSE(piece.ends_with(' ')) << piece;
  }
}

TEST_F(Telegram, ALinkAFifoOrAMissingDirectoryIsRefusedWithItsReason) {
  TempDir::Write("private", "secret");
  fs::create_symlink(dir_.Path() + "/private", "msgs/0001.msg");
  ASSERT_EQ(::mkfifo("msgs/0002.msg", 0600), 0);
  EXPECT_NE(AppendTelegram("msgs/0001.msg", "x\r\n").find("msgs/0001.msg: "), std::string::npos);
  EXPECT_EQ(TempDir::Read("private"), "secret");
  // Refused at once, whether a reader holds the FIFO open or not.
  EXPECT_EQ(AppendTelegram("msgs/0002.msg", "x\r\n").rfind("msgs/0002.msg: ", 0), 0u);
  EXPECT_EQ(AppendTelegram("nothere/0001.msg", "x\r\n"), "nothere/0001.msg: No such file or directory");
}

// msgs/ as a link to another directory, or the telegram a hard link: never
// written through. The data directory the sysop gives may be a link.
TEST_F(Telegram, ALinkedMsgsDirectoryOrAHardLinkIsNeverWrittenThrough) {
  fs::create_directory("elsewhere");
  fs::create_directory("data");
  // Here the link is the directory and the file's own name is plain, so looking at the last part
  // of the path alone would miss it.
  fs::create_directory_symlink(dir_.Path() + "/elsewhere", "data/msgs");
  EXPECT_EQ(AppendTelegram("data/msgs/0001.msg", "x\r\n"),
            "data/msgs/0001.msg: a symbolic link; the door does not write through it");
  EXPECT_FALSE(fs::exists("elsewhere/0001.msg"));
  TempDir::Write("private", "secret");
  // A hard link is a regular file with a second name; a test for symbolic links does not notice
  // it.
  fs::create_hard_link("private", "msgs/0003.msg");
  EXPECT_EQ(AppendTelegram("msgs/0003.msg", "x\r\n"),
            "msgs/0003.msg: a hard link (the file has other names); the door does not write through it");
  EXPECT_EQ(TempDir::Read("private"), "secret");
  // The link stands above msgs this time, which is allowed, and the text arrives in the real msgs
  // directory.
  fs::create_directory_symlink(dir_.Path(), "given");
  EXPECT_EQ(AppendTelegram("given/msgs/0004.msg", "x\r\n"), "");
  EXPECT_EQ(TempDir::Read("msgs/0004.msg"), "x\r\n");
}

}  // namespace
