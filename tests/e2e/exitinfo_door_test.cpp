// The second door on the kit, with EXITINFO.BBS in each of the boards'
// three layouts: the caller sees the EXITINFO fields the display file's
// codes name, and the board finds its own file again at the end, byte for
// byte.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "kit/session/exit_info_layouts.h"
#include "platform/console/screen_dump.h"
#include "tests/e2e/board.h"
#include "tests/e2e/door_process.h"
#include "tests/e2e/terminal_reader.h"
#include "tests/platform/console/pty.h"
#include "tests/support/exit_info_fixtures.h"

namespace {

// The board's record in a layout: patterned bytes with the caller's data
// where the codes read it (the same offsets in all three layouts), and
// zero where no conversion carries anything back, so that every layout
// comes back whole.
std::string BoardRecord(std::size_t size) {
  std::string record = PatternedRecord(size);
  SetUserTexts(record);
  for (std::size_t i : {361, 362, 363, 364}) record[i] = '\0';
  record[361] = '\x81';         // flag set A: 1 and 8
  record[364] = '\xFF';         // flag set D: all
  SetWord(record, 369, 17);     // messages posted
  SetWord(record, 373, 100);    // security level
  SetWord(record, 375, 42);     // calls
  SetWord(record, 379, 7);      // downloads
  SetWord(record, 383, 640);    // kilobytes downloaded
  SetWord(record, 387, 65535);  // minutes today: -1
  SetWord(record, 389, 0);      // screen length: the default
  SetWord(record, 449, 3);      // times paged
  if (size == Ra004Size) {
    // RA 0.04 keeps neither these bytes nor the text positions beyond the
    // lengths when converted back.
    for (std::size_t i = 453; i < 475; ++i) record[i] = '\0';
    for (std::size_t i = 423; i < 426; ++i) record[i] = '\0';
    for (std::size_t i = 430; i < 435; ++i) record[i] = '\0';
  }
  if (size == ra1xx::Size) SetText(record, ra1xx::Alias.offset, "Johnny");
  return record;
}

constexpr std::string_view Display =
    "Phone \x06"
    "D voice \x06"
    "E last \x06"
    "F \x06"
    "G\r\n"
    "Security \x06"
    "O calls \x06"
    "P posted \x06"
    "M\r\n"
    "Flags \x06"
    "H \x06"
    "I \x06"
    "J \x06"
    "K\r\n"
    "Downloads \x06"
    "S (\x06"
    "Tk) today \x06"
    "U paged \x0B"
    "F screen \x06"
    "V\r\n";

constexpr std::string_view Shown =
    "Phone 555-1234 voice 555-5678 last 03-14-92 14:02\r\n"
    "Security 100 calls 42 posted 17\r\n"
    "Flags X------X -------- -------- XXXXXXXX\r\n"
    "Downloads 7 (640k) today -1 paged 3 screen 0\r\n";

TEST(ExitInfoDoor, EachLayoutIsShownAndComesBack) {
  for (const std::size_t size : {ra1xx::Size, Ra004Size, QbbsSize}) {
    SCOPED_TRACE(size);
    Board board;
    const std::string record = BoardRecord(size);
    board.Write("EXITINFO.BBS", record);
    board.Write("CALLER.ASC", std::string(Display));

    DoorOptions options;
    options.program = EXITINFO_DOOR_BINARY;
    options.directory = board.Dir();
    options.environment = {"QU_SCREEN=" + board.PathOf("screen.txt")};
    DoorProcess door(options);
    const DoorEnd end = door.WaitForEnd();
    ASSERT_EQ(end, 0) << Describe(end) << "\n" << door.Transcript();

    // The status line's flag page shows the flags the board's file holds.
    console::ScreenDump dump;
    ASSERT_TRUE(console::ParseScreenDump(board.Read("screen.txt"), dump));
    const std::string flags = dump.Text(25);
    EXPECT_NE(flags.find("A:[X------X]  B:[--------]  C:[--------]  D:[XXXXXXXX]"), std::string::npos) << flags;
    EXPECT_EQ(dump.Attribute(1, 25), 0x70);

    EXPECT_NE(door.Caller().find(Shown), std::string::npos) << Printable(door.Caller());
    EXPECT_EQ(board.Read("EXITINFO.BBS"), record);
    EXPECT_FALSE(board.Exists("exitinfo.qck") || board.Exists("EXITINFO.RA0") || board.Exists("EXITINFO.qck"));
    if (size == Ra004Size) {
      EXPECT_NE(door.Local().find("\xFE Converting RA 0.04 EXITINFO.BBS to RA 1.xx format"), std::string::npos);
      EXPECT_NE(door.Local().find("\xFE Converting RA 1.xx EXITINFO.BBS back to RA 0.04 format"), std::string::npos);
    }
    if (size == QbbsSize) {
      EXPECT_NE(door.Local().find("\xFE Converting QBBS V2.75 ExitInfo.Bbs to RA V1.00"), std::string::npos);
      EXPECT_NE(door.Local().find(" \xFE Converting RA V1.xx ExitInfo.Bbs back to QBBS V2.75"), std::string::npos);
    }
    EXPECT_NE(door.Local().find("\xFE EXITINFO door ended"), std::string::npos);
  }
}

// The sysop's terminal as the door's standard output, with no QU_CONSOLE:
// the local output is held back until the drop file has named the caller's
// line, and the sysop information screen, drawn as the drop file is read,
// reaches the terminal.
TEST(ExitInfoDoor, TheSysopInformationScreenReachesTheDefaultConsole) {
  Pty pty;
  if (!pty.Ok()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  Board board;
  board.Write("EXITINFO.BBS", BoardRecord(ra1xx::Size));
  board.Write("CALLER.ASC", std::string(Display));

  TerminalReader reader(pty.master);
  DoorOptions options;
  options.program = EXITINFO_DOOR_BINARY;
  options.directory = board.Dir();
  options.local_file = pty.slave_path;
  options.environment = {"QU_CONSOLE=", "LANG=C.UTF-8"};  // the default console
  DoorProcess door(options);
  const DoorEnd end = door.WaitForEnd();
  reader.Stop();
  const std::string terminal = reader.Received();

  EXPECT_EQ(end, 0) << Describe(end) << "\n" << door.Transcript();
  for (const char* label : {"Location:", "Security:", "BBS Type:", "Start Time:"}) {
    EXPECT_NE(terminal.find(label), std::string::npos) << label << "\n" << Printable(terminal);
  }
  // Nothing of it reached the caller.
  EXPECT_EQ(door.Caller().find("Location:"), std::string::npos) << Printable(door.Caller());
}

TEST(ExitInfoDoor, MissingExitInfoEndsWithCodeFive) {
  Board board;
  DoorOptions options;
  options.program = EXITINFO_DOOR_BINARY;
  options.directory = board.Dir();
  DoorProcess door(options);
  EXPECT_EQ(door.WaitForEnd(), 5);
}

}  // namespace
