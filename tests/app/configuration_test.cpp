/*
 * Tests how mirabex.cfg is read: its four lines give the configuration, user list and message
 * directories and the message tag. The tests write the file, call ReadConfiguration and look at
 * the fields left in Check and the file names built from them.
 */
#include <string>

#include "tests/app/app_fixture.h"

namespace {

using ConfigurationTest = AppTest;

TEST_F(ConfigurationTest, DirectoriesGainOneTrailingBackslashAndTheTagIsKeptAsRead) {
  TempDir::Write("mirabex.cfg", "C:\\NOWHERE\r\nC:\\BOARD\r\nC:\\BOARD\\MSG\\\r\n 1 \r\n");
  ReadConfiguration();
  EXPECT_EQ(Check.ConfigDir.Str(), "C:\\NOWHERE\\");
  EXPECT_EQ(Check.UserListDir.Str(), "C:\\BOARD\\");
  EXPECT_EQ(Check.MessageDir.Str(), "C:\\BOARD\\MSG\\");
  EXPECT_EQ(Check.MessageTag.Str(), " 1 ");
  EXPECT_EQ(Check.MessageFileName.Str(), "C:\\BOARD\\MSG\\user 1 .msg");
  EXPECT_EQ(UserListName().Str(), "C:\\BOARD\\user.lst");
}

TEST_F(ConfigurationTest, EmptyLinesNameTheRootDirectory) {
  TempDir::Write("mirabex.cfg", "\r\n\r\n\r\n\r\n");
  ReadConfiguration();
  EXPECT_EQ(Check.ConfigDir.Str(), "\\");
  EXPECT_EQ(Check.UserListDir.Str(), "\\");
  EXPECT_EQ(Check.MessageDir.Str(), "\\");
  EXPECT_EQ(Check.MessageTag.Str(), "");
  EXPECT_EQ(UserListName().Str(), "\\user.lst");
}

TEST_F(ConfigurationTest, MissingLinesReadAsEmpty) {
  // The two absent lines act like empty ones: the directory becomes a lone backslash, and nothing
  // stands between "user" and ".msg".
  TempDir::Write("mirabex.cfg", "C:\\A\r\nC:\\B\r\n");
  ReadConfiguration();
  EXPECT_EQ(Check.UserListDir.Str(), "C:\\B\\");
  EXPECT_EQ(Check.MessageDir.Str(), "\\");
  EXPECT_EQ(Check.MessageTag.Str(), "");
  EXPECT_EQ(Check.MessageFileName.Str(), "\\user.msg");
}

TEST_F(ConfigurationTest, TheEndOfFileMarkEndsTheLines) {
  // A bare line feed ends a line just as CR LF does, and 0x1A ends the tag at "7".
  TempDir::Write("mirabex.cfg",
                 "A\r\nB\nC\r\n7\x1A"
                 "ignored\r\n");
  ReadConfiguration();
  EXPECT_EQ(Check.UserListDir.Str(), "B\\");
  EXPECT_EQ(Check.MessageDir.Str(), "C\\");
  EXPECT_EQ(Check.MessageFileName.Str(), "C\\user7.msg");
}

TEST_F(ConfigurationTest, ALongLineIsCutAndTheRestSkipped) {
  // The 45 characters past the 255th are dropped rather than read as the next line, so M and T
  // remain the third and fourth lines.
  const std::string long_line(300, 'x');
  TempDir::Write("mirabex.cfg", "A\r\n" + long_line + "\r\nM\r\nT\r\n");
  ReadConfiguration();
  // 255 characters: no room for the backslash.
  EXPECT_EQ(Check.UserListDir.Str(), std::string(255, 'x'));
  EXPECT_EQ(Check.MessageDir.Str(), "M\\");
  EXPECT_EQ(Check.MessageTag.Str(), "T");
}

TEST_F(ConfigurationTest, AMissingFileEndsWithCodeEight) {
  // This is an ordinary end with an exit code, not a run-time error, so no error address is set.
  EXPECT_EQ(EndOf([] { ReadConfiguration(); }), 8);
  EXPECT_FALSE(proc::ErrorAddr());
}

TEST(TrailingBackslash, AddedOnlyWhenMissing) {
  EXPECT_EQ(WithTrailingBackslash("C:\\BOARD").Str(), "C:\\BOARD\\");
  EXPECT_EQ(WithTrailingBackslash("C:\\BOARD\\").Str(), "C:\\BOARD\\");
  EXPECT_EQ(WithTrailingBackslash("").Str(), "\\");
  EXPECT_EQ(WithTrailingBackslash(" D ").Str(), " D \\");
}

}  // namespace
