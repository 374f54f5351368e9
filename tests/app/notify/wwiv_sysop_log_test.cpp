// WWIV's sysop log of the node: the report's lines appended after the
// board's, on a line of their own, never through a link or into a FIFO.
#include "app/notify/wwiv_sysop_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace {

TEST(WwivSysopLog, TheFileIsTheNodeInThreeDigits) {
  EXPECT_EQ(WwivSysopLogFile("/wwiv/gfiles", "1"), "/wwiv/gfiles/inst-001.log");
  EXPECT_EQ(WwivSysopLogFile("/wwiv/gfiles/", "42"), "/wwiv/gfiles/inst-042.log");
  EXPECT_EQ(WwivSysopLogFile("gfiles", "999"), "gfiles/inst-999.log");
  for (const char* node : {"", "0", "1000", "x1", "-1"}) EXPECT_EQ(WwivSysopLogFile("/wwiv/gfiles", node), "") << node;
}

TEST(WwivSysopLog, TheReportFollowsTheBoardsLinesOnALineOfItsOwn) {
  TempDir dir;
  TempDir::Write("inst-001.log", "Logon: DECKARD #2\r\n");
  EXPECT_EQ(AppendWwivSysopLog("inst-001.log", "Mirabex: report\r\nline\r\n"), "");
  EXPECT_EQ(TempDir::Read("inst-001.log"), "Logon: DECKARD #2\r\nMirabex: report\r\nline\r\n");
  // A last line the board has not ended yet keeps its own line.
  TempDir::Write("inst-002.log", "Logon: ROY");
  EXPECT_EQ(AppendWwivSysopLog("inst-002.log", "Mirabex: report\r\n"), "");
  EXPECT_EQ(TempDir::Read("inst-002.log"), "Logon: ROY\r\nMirabex: report\r\n");
  EXPECT_EQ(AppendWwivSysopLog("inst-003.log", "new\r\n"), "");
  EXPECT_EQ(TempDir::Read("inst-003.log"), "new\r\n");
}

TEST(WwivSysopLog, ALinkAFifoOrAMissingDirectoryIsRefusedWithItsReason) {
  TempDir dir;
  TempDir::Write("private", "secret");
  std::filesystem::create_symlink(dir.Path() + "/private", "inst-001.log");
  ASSERT_EQ(::mkfifo("inst-002.log", 0600), 0);
  EXPECT_NE(AppendWwivSysopLog("inst-001.log", "x\r\n").find("inst-001.log: "), std::string::npos);
  EXPECT_EQ(TempDir::Read("private"), "secret");
  EXPECT_EQ(AppendWwivSysopLog("inst-002.log", "x\r\n"), "inst-002.log: not a regular file");
  EXPECT_EQ(AppendWwivSysopLog("nothere/inst-001.log", "x\r\n"), "nothere/inst-001.log: No such file or directory");
}

}  // namespace
