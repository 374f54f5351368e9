// The Synchronet telegram: appended after a message already waiting,
// created when missing, never through a link or into a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/notify/synchronet_telegram.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The data directory may end in a slash or not. Four digits is the least width, not a limit: 42 is
// padded to 0042, while 12345 keeps all five.
TEST(SynchronetTelegram, TheFileIsTheUsersNumberInFourDigitsBelowMsgs) {
  EXPECT_EQ(TelegramFile("/sbbs/data/", 1), "/sbbs/data/msgs/0001.msg");
  EXPECT_EQ(TelegramFile("/sbbs/data", 42), "/sbbs/data/msgs/0042.msg");
  EXPECT_EQ(TelegramFile("/sbbs/data", 12345), "/sbbs/data/msgs/12345.msg");
}

class Telegram : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory("msgs"); }
  TempDir dir_;
};

// An empty result means that the telegram was written; anything else is the reason it was not.
TEST_F(Telegram, AMessageAlreadyWaitingIsKeptAndAMissingFileIsCreated) {
  TempDir::Write("msgs/0001.msg", "\x01n\x01hTelegram from Deckard:\r\nCall me.\r\n");
  EXPECT_EQ(AppendTelegram("msgs/0001.msg", "Mirabex: report\r\nline\r\n"), "");
  EXPECT_EQ(TempDir::Read("msgs/0001.msg"),
            "\x01n\x01hTelegram from Deckard:\r\nCall me.\r\nMirabex: report\r\nline\r\n");
  EXPECT_EQ(AppendTelegram("msgs/0002.msg", "new\r\n"), "");
  EXPECT_EQ(TempDir::Read("msgs/0002.msg"), "new\r\n");
}

TEST_F(Telegram, ALinkAFifoOrAMissingDirectoryIsRefusedWithItsReason) {
  TempDir::Write("private", "secret");
  // A relative target would be looked up from msgs, so the link is given the full path and does
  // lead to the file.
  fs::create_symlink(dir_.Path() + "/private", "msgs/0001.msg");
  // Opening a FIFO for writing normally blocks until somebody reads it, which would hang the door.
  ASSERT_EQ(::mkfifo("msgs/0002.msg", 0600), 0);
  EXPECT_NE(AppendTelegram("msgs/0001.msg", "x\r\n").find("msgs/0001.msg: "), std::string::npos);
  EXPECT_EQ(TempDir::Read("private"), "secret");
  // Refused at once, whether a reader holds the FIFO open or not.
  EXPECT_EQ(AppendTelegram("msgs/0002.msg", "x\r\n").rfind("msgs/0002.msg: ", 0), 0u);
  // The missing directory is reported and not created, unlike a missing file.
  EXPECT_EQ(AppendTelegram("nothere/0001.msg", "x\r\n"), "nothere/0001.msg: No such file or directory");
}

}  // namespace
