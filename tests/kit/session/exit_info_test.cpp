/*
 * Converts EXITINFO.BBS records of RA 0.04 and QuickBBS 2.75 to the RA 1.xx layout and back, and
 * compares the results with expectations built by hand from the board's bytes. The start
 * conversion saves the board's file as .RA0 or .QCK and sets Session.IsRa004 or Session.IsQbbs275;
 * the way back needs that saved file and uses it up. Some tests call the conversions directly,
 * others go through GetDorinfo and proc::EndProcess, where the session flags choose the way back.
 * Session, the process-end state and hook_ran outlive a single run, so they are reset between
 * runs.
 */
#include "kit/session/exit_info.h"

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/session/drop_files.h"
#include "kit/session/exit_info_copy.h"
#include "kit/session/exit_info_layouts.h"
#include "kit/session/session_state.h"
#include "kit/session/startup.h"
#include "platform/console/console.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/support/exit_info_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fresh_session.h"
#include "tests/support/local_screen.h"
#include "tests/support/process_end.h"
#include "tests/support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// Gives the finished lines of the debug log in order; text after the last CR LF is left out. Each
// line has to begin with the full stamp of 21 characters, since that many are cut off unseen.
Lines LogLines() {
  const std::string text = TempDir::Read("QU_Debug.Log");
  Lines lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    // Without the stamp: "MM-DD-YY  HH:MM:SS   ".
    lines.push_back(text.substr(start + 21, end - start - 21));
  }
  return lines;
}

bool Exists(const std::string& name) { return std::filesystem::exists(name); }

// The character positions of a text beyond its length, as 0.
void ZeroTail(std::string& record, std::size_t offset, std::size_t width) {
  // The byte at offset is the length, and width counts it too. At offset 420 with width 6, a
  // length of 3 clears bytes 424 and 425. The cast keeps lengths above 127 from turning negative.
  const std::size_t length = static_cast<std::uint8_t>(record[offset]);
  for (std::size_t i = offset + 1 + length; i < offset + width; ++i) record[i] = '\0';
}

class ExitInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshSession();
    // Reading the drop file with EXITINFO shows the sysop information
    // screen, which opens its box frame by frame and then pauses: on this
    // clock that takes no time.
    clock_.Install();
    Session.UseExitInfo = true;
    // Set beforehand so that the tests can see a conversion clear it.
    Session.IsRa10x = true;
  }
  TempDir dir_;
  FakeClock clock_{1994, 3, 1, 12, 0, 0};
};

TEST_F(ExitInfo, Ra004RoundTrip) {
  std::string board = PatternedRecord(Ra004Size);
  SetUserTexts(board);
  TempDir::Write("EXITINFO.BBS", board);

  // EndOf gives the exit code if the call ends the process, so nullopt means that the conversion
  // returned.
  ASSERT_EQ(EndOf([] { ConvertRa004ExitInfo("EXITINFO.BBS"); }), std::nullopt);
  EXPECT_TRUE(Session.IsRa004);
  EXPECT_FALSE(Session.IsRa10x);
  // The saved copy is the untouched original, taken over with the bytes beyond the texts that the
  // new record drops.
  EXPECT_EQ(TempDir::Read("EXITINFO.RA0"), board);

  // 0 to 452 and 475 as the board wrote them, the two texts at 420 and 426
  // without what lies beyond their lengths, every other byte 0.
  std::string converted(ra1xx::Size, '\0');
  converted.replace(0, 453, board.substr(0, 453));
  converted[475] = board[475];
  ZeroTail(converted, 420, 6);
  ZeroTail(converted, 426, 9);
  const std::string ra = TempDir::Read("EXITINFO.BBS");
  ASSERT_EQ(ra.size(), ra1xx::Size);
  EXPECT_EQ(ra, converted);

  // Back: those 476 bytes with 453 to 474 zero; the saved file goes.
  ASSERT_EQ(EndOf(RestoreRa004ExitInfo), std::nullopt);
  // Built from the converted record and not from the board's, because the text tails cleared on
  // the way in are not recovered on the way back.
  std::string restored = converted.substr(0, Ra004Size);
  for (std::size_t i = 453; i < 475; ++i) restored[i] = '\0';
  EXPECT_EQ(TempDir::Read("EXITINFO.BBS"), restored);
  EXPECT_FALSE(Exists("EXITINFO.RA0"));
}

TEST_F(ExitInfo, QbbsRoundTrip) {
  std::string board = PatternedRecord(QbbsSize);
  SetUserTexts(board);
  TempDir::Write("exitinfo.bbs", board);

  ASSERT_EQ(EndOf([] { ConvertQbbsExitInfo("exitinfo.bbs"); }), std::nullopt);
  EXPECT_TRUE(Session.IsQbbs275);
  EXPECT_FALSE(Session.IsRa10x);
  EXPECT_FALSE(Session.IsRa004);
  EXPECT_EQ(TempDir::Read("exitinfo.qck"), board);

  // Bytes 0 to 390, 399 and 418 to 452 keep their places. The three at 404 move to 406, and the
  // one at 453 moves to 475. Whatever is not copied here must be 0 in the new record.
  std::string converted(ra1xx::Size, '\0');
  converted.replace(0, 391, board.substr(0, 391));  // user texts, flags, the 13 numbers
  converted[399] = board[399];
  converted.replace(406, 3, board.substr(404, 3));
  converted.replace(418, 35, board.substr(418, 35));
  converted[475] = board[453];
  // Pairs of offset and full width, length byte included. The pattern also fills the positions
  // behind each text, and the conversion must not carry those over.
  for (const auto& [offset, width] : std::vector<std::pair<std::size_t, std::size_t>>{
           {241, 36}, {277, 26}, {303, 16}, {319, 13}, {332, 13}, {345, 6}, {351, 9}, {420, 6}, {426, 9}}) {
    ZeroTail(converted, offset, width);
  }
  std::string ra = TempDir::Read("exitinfo.bbs");
  ASSERT_EQ(ra.size(), ra1xx::Size);
  EXPECT_EQ(ra, converted);

  // The door changes the flags, a counter and the name; it also touches
  // fields that are carried at the start only, and one never carried.
  for (std::size_t i = 361; i < 365; ++i) ra[i] = '\x55';
  SetWord(ra, 365, 0x1234);
  SetText(ra, 241, "JANE DOE");
  // None of these four bytes may reach the restored record: 399 and 406 are copied at the start
  // but not back, and 391 and 476 have no source in the QuickBBS record.
  ra[399] = '\xEE';
  ra[406] = '\xEE';
  ra[391] = '\xEE';
  ra[476] = '\xEE';
  TempDir::Write("exitinfo.bbs", ra);

  ASSERT_EQ(EndOf(RestoreQbbsExitInfo), std::nullopt);
  // The way back starts from the saved file, so fields the door did not change, and those RA 1.xx
  // has no room for, keep the board's bytes.
  std::string restored = board;
  for (std::size_t i = 361; i < 365; ++i) restored[i] = '\x55';
  SetWord(restored, 365, 0x1234);
  SetText(restored, 241, "JANE DOE");  // the positions beyond keep the saved bytes
  EXPECT_EQ(TempDir::Read("exitinfo.bbs"), restored);
  EXPECT_FALSE(Exists("exitinfo.qck"));
}

TEST_F(ExitInfo, OverLongTextIsCutToItsWidth) {
  std::string board = PatternedRecord(QbbsSize);
  board[319] = static_cast<char>(200);  // data phone: at most 12
  board[420] = static_cast<char>(99);   // at most 5
  TempDir::Write("exitinfo.bbs", board);
  ASSERT_EQ(EndOf([] { ConvertQbbsExitInfo("exitinfo.bbs"); }), std::nullopt);
  const std::string ra = TempDir::Read("exitinfo.bbs");
  // The length is cut to the width less the length byte: 13 gives 12 here, and 6 gives 5 below.
  // The characters are then all carried, with no tail to clear.
  EXPECT_EQ(ra[319], 12);
  EXPECT_EQ(ra.substr(320, 12), board.substr(320, 12));
  EXPECT_EQ(ra[420], 5);
  EXPECT_EQ(ra.substr(421, 5), board.substr(421, 5));
}

TEST_F(ExitInfo, RaRowsFillTheRecord) {
  std::size_t end = 0;
  for (const ExitInfoField& row : ra1xx::Rows) {
    SCOPED_TRACE(row.name);
    // Each row must start where the one before ended, which rules out both gaps and overlaps.
    // Together with the check after the loop, this makes the table cover the record exactly.
    EXPECT_EQ(row.offset, end);
    end = row.offset + row.width;
  }
  EXPECT_EQ(end, ra1xx::Size);
}

TEST_F(ExitInfo, EveryCarriedFieldLiesInBothRecords) {
  for (const ExitInfoLayout* layout : {&Ra004Layout, &QbbsLayout}) {
    SCOPED_TRACE(layout->name);
    std::size_t end = 0;
    for (const CarriedField& carried : layout->fields) {
      SCOPED_TRACE(carried.field.name);
      EXPECT_GE(carried.field.offset, end);  // in order, without overlaps
      end = carried.field.offset + carried.field.width;
      // Source and target have different ends, so each side is checked against the size of its own
      // record.
      EXPECT_LE(end, layout->size);
      EXPECT_LE(carried.ra_offset + carried.field.width, ra1xx::Size);
      // A text lands on a text of the same capacity.
      if (carried.field.kind == FieldKind::Text) {
        bool found = false;
        for (const ExitInfoField& row : ra1xx::Rows) {
          found = found ||
                  (row.offset == carried.ra_offset && row.width == carried.field.width && row.kind == FieldKind::Text);
        }
        EXPECT_TRUE(found);
      }
      // Nothing lands on the bytes no conversion carries.
      EXPECT_TRUE(carried.ra_offset + carried.field.width <= ra1xx::Bytes453.offset ||
                  carried.ra_offset >= ra1xx::Byte475.offset);
    }
  }
}

TEST_F(ExitInfo, LocalAndLogLines) {
  // Takes the place of the fixture's clock for this test.
  FakeClock clock(1992, 3, 14, 14, 2, 11);
  clock.Install();
  Session.DebugLogOn = true;
  LocalScreen screen;

  TempDir::Write("exitinfo.bbs", PatternedRecord(Ra004Size));
  ASSERT_EQ(EndOf([] { ConvertRa004ExitInfo("exitinfo.bbs"); }), std::nullopt);
  ASSERT_EQ(EndOf(RestoreRa004ExitInfo), std::nullopt);
  EXPECT_EQ(screen.Take(),
            "\xFE Converting RA 0.04 EXITINFO.BBS to RA 1.xx format\r\n"
            "\xFE Converting RA 1.xx EXITINFO.BBS back to RA 0.04 format\r\n");
  // The screen gets a line for each direction, but for RA 0.04 only the conversion at the start
  // writes to the log.
  EXPECT_EQ(LogLines(), Lines{"Converting RA 0.04 Exitinfo.bbs to RA 1.xx"});

  // Leaves a fresh log, so that the list below holds the QuickBBS lines alone.
  std::filesystem::remove("QU_Debug.Log");
  TempDir::Write("exitinfo.bbs", PatternedRecord(QbbsSize));
  ASSERT_EQ(EndOf([] { ConvertQbbsExitInfo("exitinfo.bbs"); }), std::nullopt);
  ASSERT_EQ(EndOf(RestoreQbbsExitInfo), std::nullopt);
  EXPECT_EQ(screen.Take(),
            "\xFE Converting QBBS V2.75 ExitInfo.Bbs to RA V1.00\r\n"
            " \xFE Converting RA V1.xx ExitInfo.Bbs back to QBBS V2.75\r\n");
  // The order of the lines is the order of the work: the saved file is updated in full before the
  // converted one is deleted and the saved one takes its name.
  EXPECT_EQ(LogLines(),
            (Lines{"Converting QBBS 2.75 Exitinfo.bbs to RA 1.xx", "Reading EXITINFO.QCK", "Reading Exitinfo.bbs",
                   "Reading into QBBS 2.75 Exitinfo Record", "Updating QBBS 2.75 Exitinfo.qck", "Deleting Exitinfo.bbs",
                   "Renaming Exitinfo.qck to Exitinfo.bbs", "Done!"}));
}

TEST_F(ExitInfo, MissingFileAtTheStart) {
  LocalScreen screen;
  EXPECT_EQ(EndOf([] { ConvertRa004ExitInfo("exitinfo.bbs"); }), 5);
  EXPECT_EQ(screen.Take(), "");  // silent
  // Without an error address this is an ordinary end with code 5, not a run-time error.
  EXPECT_FALSE(proc::ErrorAddr().has_value());

  proc::ResetForTest();
  // Unlike RA 0.04, this conversion announces itself before it looks for the file, and it names
  // the missing path as it was given, backslash included.
  EXPECT_EQ(EndOf([] { ConvertQbbsExitInfo("drop\\exitinfo.bbs"); }), 5);
  EXPECT_EQ(screen.Take(),
            "\xFE Converting QBBS V2.75 ExitInfo.Bbs to RA V1.00\r\n"
            " \r\n"
            "\x07 \xFE drop\\exitinfo.bbs Not Found!\r\n");
  // The flags must stay off after a failure, or the shutdown would try to convert back a file that
  // was never converted.
  EXPECT_FALSE(Session.IsRa004 || Session.IsQbbs275);
}

TEST_F(ExitInfo, StaleSavedFiles) {
  // A stale .RA0 refuses the conversion as a run-time error; the board's
  // file stays as it was.
  const std::string board = PatternedRecord(Ra004Size);
  TempDir::Write("exitinfo.bbs", board);
  // The lower-case extension still blocks the conversion, as names are matched without regard to
  // case.
  TempDir::Write("EXITINFO.ra0", "stale");
  EXPECT_EQ(EndOf([] { ConvertRa004ExitInfo("exitinfo.bbs"); }), 5);
  // Code 5 is also what a missing file gives; the error address is what tells the two apart.
  EXPECT_TRUE(proc::ErrorAddr().has_value());
  EXPECT_EQ(TempDir::Read("exitinfo.bbs"), board);
  EXPECT_EQ(TempDir::Read("EXITINFO.ra0"), "stale");
  EXPECT_FALSE(Session.IsRa004);

  // A stale .QCK is deleted first.
  proc::ResetForTest();
  const std::string qbbs = PatternedRecord(QbbsSize);
  TempDir::Write("exitinfo.bbs", qbbs);
  TempDir::Write("EXITINFO.QCK", "stale");
  EXPECT_EQ(EndOf([] { ConvertQbbsExitInfo("exitinfo.bbs"); }), std::nullopt);
  // The stale file has an upper-case name and the new copy a lower-case one, so both can be
  // checked separately.
  EXPECT_FALSE(Exists("EXITINFO.QCK"));
  EXPECT_EQ(TempDir::Read("exitinfo.qck"), qbbs);
  EXPECT_EQ(TempDir::Read("exitinfo.bbs").size(), ra1xx::Size);
}

// The new file cannot be put in place (here: a file-size limit below the RA
// 1.xx record, as a full disk would refuse it): the run-time error of the
// write, the board's file as it was, and no copy of the door's own left to
// refuse the next run.
TEST_F(ExitInfo, AConversionThatCannotPutTheNewFileInPlaceRemovesItsCopy) {
  const std::string board = PatternedRecord(Ra004Size);
  TempDir::Write("exitinfo.bbs", board);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The limit of 576 bytes lets the 476-byte saved copy through but stops the larger RA 1.xx
  // record. Only the soft limit is lowered, as a process without privileges could not raise the
  // hard one again.
  const rlimit small{Ra004Size + 100, saved.rlim_max};
  // By default this signal kills the process. Ignored, it lets the write fail with an error that
  // the conversion can handle.
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit and the handler are back, since a failed
  // ASSERT leaves the test at once and would pass both on to later tests.
  const std::optional<int> end = EndOf([] { ConvertRa004ExitInfo("exitinfo.bbs"); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, old_handler);

  ASSERT_TRUE(end.has_value());
  EXPECT_NE(*end, 0);
  EXPECT_TRUE(proc::ErrorAddr().has_value());
  EXPECT_EQ(TempDir::Read("exitinfo.bbs"), board);
  // A copy left behind would count as stale, and the next run would refuse to convert.
  EXPECT_FALSE(Exists("exitinfo.RA0"));
  EXPECT_FALSE(Session.IsRa004);

  // The next run converts.
  proc::ResetForTest();
  EXPECT_EQ(EndOf([] { ConvertRa004ExitInfo("exitinfo.bbs"); }), std::nullopt);
  EXPECT_EQ(TempDir::Read("exitinfo.RA0"), board);
  EXPECT_EQ(TempDir::Read("exitinfo.bbs").size(), ra1xx::Size);
}

// A global, because the exit hook is a plain function that can carry no state of its own. Each run
// sets it to false first.
bool hook_ran = false;
void Hook() { hook_ran = true; }

TEST_F(ExitInfo, MissingSavedFileAtShutdownIsARunTimeError) {
  for (const bool qbbs : {false, true}) {
    SCOPED_TRACE(qbbs);
    hook_ran = false;
    proc::ResetForTest();
    TempDir::Write("exitinfo.bbs", std::string(ra1xx::Size, '\x01'));
    // The plus turns each lambda into a function pointer. Two lambdas have different types, and
    // the conditional needs a common one. The session flag is set by hand, so the shutdown expects
    // a saved file that was never made.
    int code = proc::RunProgram(qbbs ? +[] {
      SetDefaults();
      Session.ExitHook = Hook;
      Session.UseExitInfo = true;
      Session.IsQbbs275 = true;
      proc::EndProcess(0);
    }
                                     : +[] {
                                         SetDefaults();
                                         Session.ExitHook = Hook;
                                         Session.UseExitInfo = true;
                                         Session.IsRa004 = true;
                                         proc::EndProcess(0);
                                       });
    // 2 is the DOS code for a file not found, and it replaces the 0 passed to EndProcess.
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(proc::ErrorAddr().has_value());
    // The way back fails before the door's hook gets its turn.
    EXPECT_FALSE(hook_ran);
  }
}

TEST_F(ExitInfo, ReaderConvertsAndTheShutdownConvertsBack) {
  // The size of the file alone decides the conversion, and a record already in RA 1.xx size sets
  // neither flag.
  const struct {
    std::size_t size;
    bool ra004;
    bool qbbs;
  } cases[] = {{Ra004Size, true, false}, {QbbsSize, false, true}, {ra1xx::Size, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    hook_ran = false;
    proc::ResetForTest();
    std::string board = PatternedRecord(c.size);
    SetUserTexts(board);
    // 0x81 has bits 0 and 7 set, which reads as X------X. The flags and the screen length lie at
    // the same offsets in all three layouts, so one expectation serves every case.
    for (std::size_t i = 361; i < 365; ++i) board[i] = '\x81';
    SetWord(board, 389, 30);
    TempDir::Write("dorinfo1.def", "B\r\nS\r\nO\r\nCOM0\r\n2400 BAUD\r\n0\r\nJOHN\r\nSMITH\r\nX\r\n1\r\n10\r\n30\r\n");
    TempDir::Write("exitinfo.bbs", board);
    // Static, as the lambda below captures nothing and so can reach only variables of static
    // storage.
    static bool ra004, qbbs;
    int code = proc::RunProgram([] {
      SetDefaults();
      Session.ExitHook = Hook;
      Session.UseExitInfo = true;
      GetDorinfo("1", "");
      // Copied out before the process ends, so that the checks after the run do not depend on what
      // the shutdown does to the session.
      ra004 = Session.IsRa004;
      qbbs = Session.IsQbbs275;
      EXPECT_EQ(Session.FlagText[0], "X------X");
      EXPECT_EQ(Session.ScreenLength, 30);
      // Ending with 0 is what starts the way back, so the file is read only after RunProgram
      // returns.
      proc::EndProcess(0);
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(hook_ran);
    EXPECT_EQ(ra004, c.ra004);
    EXPECT_EQ(qbbs, c.qbbs);
    const std::string back = TempDir::Read("exitinfo.bbs");
    ASSERT_EQ(back.size(), c.size);
    // Nothing changed the record: QuickBBS and RA 1.xx files come back as they were.
    if (!c.ra004) {
      EXPECT_EQ(back, board);
    }
    // A saved copy still there would mean that the way back had not finished.
    EXPECT_FALSE(Exists("exitinfo.qck") || Exists("exitinfo.RA0"));
  }
}

}  // namespace

namespace {

TEST_F(ExitInfo, NothingIsConvertedWithUseExitInfoOff) {
  // A record of this size would be converted if the switch were on, so an unchanged file shows
  // that the switch decided.
  const std::string board = PatternedRecord(Ra004Size);
  TempDir::Write("dorinfo1.def", "B\r\nS\r\nO\r\nCOM0\r\n2400 BAUD\r\n0\r\nJOHN\r\nSMITH\r\nX\r\n1\r\n10\r\n30\r\n");
  TempDir::Write("exitinfo.bbs", board);
  hook_ran = false;
  int code = proc::RunProgram([] {
    SetDefaults();
    Session.ExitHook = Hook;
    Session.UseExitInfo = false;
    GetDorinfo("1", "");
    // Even a session that says it converted leaves the file alone.
    Session.IsRa004 = true;
    proc::EndProcess(0);
  });
  EXPECT_EQ(code, 0);
  // The hook still runs: the switch turns off the conversion and not the rest of the shutdown.
  EXPECT_TRUE(hook_ran);
  EXPECT_EQ(TempDir::Read("exitinfo.bbs"), board);
  EXPECT_FALSE(Exists("exitinfo.RA0"));
}

}  // namespace
