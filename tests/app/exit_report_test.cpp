#include "app/exit_report.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/app/app_fixture.h"

namespace {

namespace fs = std::filesystem;

class ExitReportTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    TempDir::Write("MIRABEX.ON", "in use\r\n");
    TempDir::Write("ORBELTA.ON", "");
    // The in-use file is this run's own.
    Session.InUseFileName = "MIRABEX.ON";
    Session.InUseHeld = true;
  }

  // The end as the termination protocol records it, then the report.
  void ReportEnd(int code) {
    EXPECT_EQ(EndOf([&] { proc::EndProcess(code); }), code);
    ExitReport();
  }
  void ReportRunError(int number, proc::ErrorAddress address) {
    EXPECT_EQ(EndOf([&] { proc::RunErrorAt(number, address); }), number);
    ExitReport();
  }
};

struct ExitReason {
  int code;
  std::string text;
};

TEST_F(ExitReportTest, ShowsTheReasonForCodesZeroToNineAndNothingAbove) {
  const ExitReason reasons[] = {
      {0, " \xFE Normal Exit\r\n"},
      {1, " \xFE Carrier Lost!\r\n"},
      {2, " \xFE Time Limit Exceeded\r\n"},
      {3, " \xFE User inactivity timeout\r\n"},
      {4, " \xFE Dorinfo1.Def not found\r\n"},
      {5, " \xFE Dorinfo1.Def not found\r\n"},
      {6, " \xFE Directory read/change error\r\n"},
      {7, " \xFE Status.dat not found\r\n"},
      {8, " \xFE Parvish.cfg not found\r\n"},
      {9, " \xFE File not found\r\n"},
      {10, ""},
      {100, ""},
      {255, ""},
  };
  for (const ExitReason& reason : reasons) {
    SCOPED_TRACE(reason.code);
    TempDir::Write("MIRABEX.ON", "in use\r\n");
    Session.InUseHeld = true;
    TempDir::Write("ORBELTA.ON", "");
    ReportEnd(reason.code);
    EXPECT_EQ(Screen(), reason.text);
    // Only the normal end leaves the in-use file; every end removes ORBELTA.ON.
    EXPECT_EQ(fs::exists("MIRABEX.ON"), reason.code == 0);
    EXPECT_FALSE(fs::exists("ORBELTA.ON"));
    EXPECT_EQ(proc::ExitCode(), reason.code);
    EXPECT_FALSE(proc::ErrorAddr());
  }
}

TEST_F(ExitReportTest, AnEndBeforeTheDoorIsNamedDeletesOnlyOrbelta) {
  Session.InUseFileName.Clear();
  ReportEnd(8);
  EXPECT_TRUE(fs::exists("MIRABEX.ON"));
  EXPECT_FALSE(fs::exists("ORBELTA.ON"));
}

TEST_F(ExitReportTest, WithoutOrbeltaNothingFails) {
  fs::remove("ORBELTA.ON");
  ReportEnd(0);
  EXPECT_EQ(Screen(), " \xFE Normal Exit\r\n");
}

struct ClassCase {
  std::int16_t number;
  std::string text;
};

TEST(ErrorClassText, LabelThenTextOrNumber) {
  const ClassCase cases[] = {
      {18, "DOS ERROR      :18"},
      {2, "DOS ERROR      : \xFE File not found"},
      {99, "DOS ERROR      :99"},
      {100, "I/O ERROR      : \xFE Disk read error, read past eof on Typed File"},
      {103, "I/O ERROR      : \xFE File not open"},
      {149, "I/O ERROR      :149"},
      {150, "CRITICAL ERROR : \xFE Disk is write-protected"},
      {199, "CRITICAL ERROR :199"},
      {207, "FATAL ERROR    : \xFE Bad floating point operation"},
      {210, "FATAL ERROR    :210"},
      {250, "UNKNOWN ERROR  :250"},
      {0, "UNKNOWN ERROR  :0"},
      {-5, "UNKNOWN ERROR  :-5"},
      {-32768, "UNKNOWN ERROR  :-32768"},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(ErrorClassText(c.number).Str(), c.text);
  }
}

TEST(HexWord, FourCapitalDigitsWithLeadingZeros) {
  EXPECT_EQ(HexWord(0).Str(), "0000");
  EXPECT_EQ(HexWord(0xB800).Str(), "B800");
  EXPECT_EQ(HexWord(0xFFFF).Str(), "FFFF");
  EXPECT_EQ(HexWord(0x0A3F).Str(), "0A3F");
}

constexpr const char* FileNotOpenLog =
    "Date : 03-14-92 At 14:02:11\r\n"
    "Run-time error occurred\r\n"
    "Exitcode = 103\r\n"
    "I/O ERROR      : \xFE File not open\r\n"
    "Address of error:\r\n"
    "  Segment: 0A3F\r\n"
    "  Offset:  01C2\r\n";

TEST_F(ExitReportTest, RunTimeErrorGoesToTheScreenAndTheLog) {
  ReportRunError(103, {0x0A3F, 0x01C2});
  EXPECT_EQ(Screen(),
            " \xFE Date : 03-14-92 At 14:02:11\r\n"
            " \xFE Run-time error occurred\r\n"
            " \xFE Exitcode = 103\r\n"
            "I/O ERROR      : \xFE File not open\r\n"
            " \xFE Address of error:\r\n"
            " \xFE   Segment: 0A3F\r\n"
            " \xFE   Offset:  01C2\r\n");
  EXPECT_EQ(TempDir::Read("PROG_ERR.LOG"), FileNotOpenLog);
  // The code stays, the address is cleared so nothing more is printed.
  EXPECT_EQ(proc::ExitCode(), 103);
  EXPECT_FALSE(proc::ErrorAddr());
  // The failed run gives the door free and removes ORBELTA.ON.
  EXPECT_FALSE(fs::exists("MIRABEX.ON"));
  EXPECT_FALSE(fs::exists("ORBELTA.ON"));
}

// On a board that keeps UTF-8, the log is UTF-8 as the sysop's other files.
TEST_F(ExitReportTest, TheLogOfAUtf8BoardIsUtf8) {
  Session.BoardCharset = dos::TextCharset::Utf8;
  ReportRunError(103, {0x0A3F, 0x01C2});
  Session.BoardCharset = dos::TextCharset::Cp437;
  std::string expected = FileNotOpenLog;
  expected.replace(expected.find('\xFE'), 1, "\xE2\x96\xA0");
  EXPECT_EQ(TempDir::Read("PROG_ERR.LOG"), expected);
}

TEST_F(ExitReportTest, ASecondRunTimeErrorAppendsSevenLines) {
  ReportRunError(103, {0x0A3F, 0x01C2});
  clock_.Advance(61000);
  ReportRunError(2, {0x0000, 0xFFFF});
  EXPECT_EQ(TempDir::Read("PROG_ERR.LOG"), std::string(FileNotOpenLog) +
                                               "Date : 03-14-92 At 14:03:12\r\n"
                                               "Run-time error occurred\r\n"
                                               "Exitcode = 2\r\n"
                                               "DOS ERROR      : \xFE File not found\r\n"
                                               "Address of error:\r\n"
                                               "  Segment: 0000\r\n"
                                               "  Offset:  FFFF\r\n");
}

TEST_F(ExitReportTest, TheLogIsCutAtItsEndOfFileMarkBeforeAppending) {
  TempDir::Write("PROG_ERR.LOG", "old line\r\n\x1A");
  ReportRunError(103, {0x0A3F, 0x01C2});
  EXPECT_EQ(TempDir::Read("PROG_ERR.LOG"), std::string("old line\r\n") + FileNotOpenLog);
}

// An error log that cannot be written (read-only, a directory in its
// place) never cuts the report short: the screen has the report, the door
// is given free, the exit code stays the error's, and the door log tells
// what could not be written.
TEST_F(ExitReportTest, AnErrorLogThatCannotBeWrittenStillEndsTheReport) {
  for (bool directory : {false, true}) {
    SCOPED_TRACE(directory);
    fs::remove_all("PROG_ERR.LOG");
    fs::remove("MIRABEX.LOG");
    if (directory) {
      fs::create_directory("PROG_ERR.LOG");
    } else {
      TempDir::Write("PROG_ERR.LOG", "");
      chmod("PROG_ERR.LOG", 0444);
    }
    TempDir::Write("MIRABEX.ON", "in use\r\n");
    TempDir::Write("ORBELTA.ON", "");
    Session.InUseHeld = true;
    EXPECT_EQ(EndOf([] { proc::RunErrorAt(103, {0x0A3F, 0x01C2}); }), 103);
    EXPECT_EQ(EndOf([] { ExitReport(); }), std::nullopt);
    EXPECT_EQ(proc::ExitCode(), 103);
    EXPECT_FALSE(proc::ErrorAddr());
    EXPECT_NE(Screen().find(" \xFE   Offset:  01C2\r\n"), std::string::npos) << Screen();
    EXPECT_FALSE(fs::exists("MIRABEX.ON"));
    EXPECT_FALSE(fs::exists("ORBELTA.ON"));
    const std::string log = TempDir::Read("MIRABEX.LOG");
    EXPECT_NE(log.find("exit 103 Run-time error occurred: I/O ERROR: File not open at 0A3F:01C2"), std::string::npos)
        << log;
    EXPECT_NE(log.find("PROG_ERR.LOG not written (file access denied)"), std::string::npos) << log;
    proc::ResetForTest();
  }
}

// The release of the in-use file at an end is tried, and its failure only
// noted: the exit code and the report stay those of the end itself, and
// nothing is printed after the report.
TEST_F(ExitReportTest, AFailingReleaseNeverReplacesTheEnd) {
  chmod("MIRABEX.ON", 0444);
  ReportRunError(3, {0x0001, 0x0002});
  EXPECT_EQ(proc::ExitCode(), 3);
  EXPECT_FALSE(proc::ErrorAddr());
  EXPECT_NE(TempDir::Read("MIRABEX.LOG").find("in-use file not deleted (file access denied)"), std::string::npos);

  proc::ResetForTest();
  Session.InUseHeld = true;
  ReportEnd(1);
  EXPECT_EQ(proc::ExitCode(), 1);
  EXPECT_TRUE(Screen().ends_with(" \xFE Carrier Lost!\r\n")) << Screen();
}

// ORBELTA.ON is tried at every end and a failing deletion passed over: the
// exit code stays the end's own.
TEST_F(ExitReportTest, AnOrbeltaThatCannotBeDeletedNeverReplacesTheEnd) {
  for (int code : {0, 1}) {
    SCOPED_TRACE(code);
    TempDir::Write("ORBELTA.ON", "");
    chmod("ORBELTA.ON", 0444);
    Session.InUseHeld = true;
    EXPECT_EQ(EndOf([code] { proc::EndProcess(code); }), code);
    EXPECT_EQ(EndOf([] { ExitReport(); }), std::nullopt);
    EXPECT_EQ(proc::ExitCode(), code);
    EXPECT_FALSE(proc::ErrorAddr());
    EXPECT_TRUE(fs::exists("ORBELTA.ON"));
    chmod("ORBELTA.ON", 0644);
    proc::ResetForTest();
  }
}

}  // namespace
