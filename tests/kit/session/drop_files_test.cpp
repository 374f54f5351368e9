/*
 * Runs GetDorinfo on drop files that the tests write or copy into place, then checks the global
 * Session, the exit code and, in some tests, the debug log. A test usually starts from a plain
 * list of lines, replaces a few by number, joins them into file bytes and reads them through the
 * fixture. Because Session is shared by the whole process, it must be reset before each new read,
 * and switches such as UseDoorSys or DebugLogOn must be set after that reset. A process end
 * arrives as an exception, which the fixture turns into an exit code, so failing reads can be
 * checked like any other result.
 */
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kit/session/drop_files.h"
#include "kit/session/flag_pictures.h"
#include "kit/session/kit_settings.h"
#include "kit/session/session_state.h"
#include "platform/console/console.h"
#include "platform/dos/paths.h"
#include "platform/dos/settings.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fresh_session.h"
#include "tests/support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
using Overrides = std::vector<std::pair<int, std::string>>;

// Ends every line with CR LF, the last one included, so an empty list gives an empty file and the
// text can be cut again by SplitLines without loss.
std::string Join(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Works on its own copy, so the plain lists stay unchanged between cases. Numbers count from 1 as
// in the drop file descriptions: {4, "COM1"} replaces index 3. The index is not checked, so a
// number must lie between 1 and the length of the list.
Lines WithOverrides(Lines lines, const Overrides& overrides) {
  for (const auto& [number, text] : overrides) lines[static_cast<std::size_t>(number - 1)] = text;
  return lines;
}

// Twelve lines. The tests override 3 (sysop's last name), 4 (port), 7 and 8 (caller's names), 10
// (graphics), 11 (security) and 12 (minutes), so moving an entry here breaks those numbers.
const Lines PlainDorinfo = {
    "My Board", "JOHN", "SYSOP", "COM2", "2400 BAUD,N,8,1", " 0", "JANE", "DOE", "Springfield", "1", "20", "45",
};

// With no overrides this is the plain file. Only the lines under test need to be named in a case,
// and the rest keep values whose results are known.
std::string Dorinfo(const Overrides& overrides = {}) { return Join(WithOverrides(PlainDorinfo, overrides)); }

// A GAP/PCBoard DOOR.SYS of 21 lines.
const Lines PlainGapDoorSys = {
    "COM2:",    "2400",     "8",      "1",  "2400", "Y",        "N",    "Y",  "Y",  "JOHN SMITH", "Springfield",
    "555-1234", "555-5678", "SECRET", "30", "12",   "01-01-92", "3600", "60", "GR", "24",
};

std::string GapDoorSys(const Overrides& overrides = {}) { return Join(WithOverrides(PlainGapDoorSys, overrides)); }

const Lines PlainRaDoorSys = {"JOHN SMITH", "1", "2400", "45", "G", "unused"};

std::string RaDoorSys(const Overrides& overrides = {}) { return Join(WithOverrides(PlainRaDoorSys, overrides)); }

// An EXITINFO.BBS record with the four flag bytes and the screen length.
std::string ExitInfo(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint16_t screen_length,
                     std::size_t size = ExitInfoSize) {
  // The size must be at least 391, as the last byte written is at offset 390. A size of several
  // records fills in the first one only and leaves the others zero.
  std::string bytes(size, '\0');
  bytes[361] = static_cast<char>(a);
  bytes[362] = static_cast<char>(b);
  bytes[363] = static_cast<char>(c);
  bytes[364] = static_cast<char>(d);
  // The screen length is stored low byte first: 0x0132 puts 0x32 at offset 389 and 0x01 at 390.
  bytes[389] = static_cast<char>(screen_length & 0xFF);
  bytes[390] = static_cast<char>(screen_length >> 8);
  return bytes;
}

// Returns the text before each CR LF. Anything after the last CR LF is dropped, so a log line
// without its line end would be absent from the result and fail the comparison.
Lines SplitLines(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  // The search resumes two characters past each match, which skips the CR LF itself; two line ends
  // in a row therefore give an empty line.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// What a DOOR.SYS tells of the caller's line and time.
struct CallerLine {
  bool local_mode;
  // Counted from 0, so COM1 is 0 and COM2 is 1. A local session is also expected with 0 here, and
  // local_mode is what tells the two apart.
  int com_port;
  bool ansi;
  // Signed, since a drop file may give a negative number: -5 on the minutes line is expected as
  // -5.
  int minutes;
};

// Compares with the global Session, so it must follow the read it checks and come before the next
// Fresh.
void ExpectCallerLine(const CallerLine& line) {
  EXPECT_EQ(Session.LocalMode, line.local_mode);
  EXPECT_EQ(Session.ComPort, line.com_port);
  EXPECT_EQ(Session.AnsiMode, line.ansi);
  EXPECT_EQ(Session.MinutesLeft, line.minutes);
}

// The RA and QUICK variables are cleared on both sides of a test: before it, so that the
// environment of the test run has no say, and after it, because OnlineMessageName sets RA and
// leaves it set.
class DropFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("RA");
    unsetenv("QUICK");
    Fresh();
  }
  void TearDown() override {
    unsetenv("RA");
    unsetenv("QUICK");
  }

  // A session as the start-up leaves it, without the EXITINFO step.
  static void Fresh() {
    // The reset comes first because it would otherwise undo the switch below. With UseExitInfo
    // left on, a read that finds its drop file but no EXITINFO.BBS ends with code 5, which most
    // tests do not want.
    FreshSession();
    Session.UseExitInfo = false;
  }

  // GetDorinfo; the exit code when it ended the process.
  static std::optional<int> Read(std::string_view node = "", std::string_view path = "") {
    try {
      GetDorinfo(node, path);
    } catch (const proc::ProcessEnd& end) {
      return end.code;
    }
    return std::nullopt;
  }

  // GetDorinfo on a DOOR.SYS, or a DORINFO1.DEF, of these bytes.
  static std::optional<int> ReadDoorSys(const std::string& bytes) {
    // The switch is set here and not by Fresh, so a later read of a DORINFO in the same test needs
    // another Fresh to leave DOOR.SYS mode.
    Session.UseDoorSys = true;
    TempDir::Write("door.sys", bytes);
    return Read();
  }
  // Leaves UseDoorSys as it finds it, and so relies on the session being fresh.
  static std::optional<int> ReadDorinfo(const std::string& bytes) {
    TempDir::Write("dorinfo1.def", bytes);
    return Read();
  }

  // The sample files are found through the source directory, while names without a directory, such
  // as the copies made from them, refer to the place where the test runs.
  static std::string Source(const std::string& name) {
    return std::string(MIRABEX_SOURCE_DIR) + "/tests/kit/session/data/envy/" + name;
  }

  // As a member it is constructed before SetUp and destroyed after TearDown, so the directory
  // lasts for the whole test and each test gets its own.
  TempDir dir_;
};

// Each line carries stray blanks to show that they are trimmed. Case is treated differently by
// field: the board's name goes to capitals, the separate first and last names keep the case of the
// file, and only the joined names are recased, so "john" and "doe" stay while SysopName is "John
// Doe".
TEST_F(DropFiles, DorinfoFillsTheSessionWithTrimmedLines) {
  TempDir::Write("dorinfo1.def", Join({"  My Board  ", " john ", " doe ", "COM2", " 2400 BAUD,N,8,1 ", "0", "  JANE",
                                       "DOE  ", "  Springfield  ", "1", "  20", "45  "}));
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Session.BbsName, "MY BOARD");
  EXPECT_EQ(Session.SysopFirstName, "john");
  EXPECT_EQ(Session.SysopLastName, "doe");
  EXPECT_EQ(Session.SysopName, "John Doe");
  EXPECT_FALSE(Session.LocalMode);
  EXPECT_EQ(Session.ComPort, 1);
  EXPECT_EQ(Session.BaudText, "2400 BAUD,N,8,1");
  EXPECT_EQ(Session.UserFirstName, "JANE");
  EXPECT_EQ(Session.UserLastName, "DOE");
  EXPECT_EQ(Session.UserName, "Jane Doe");
  EXPECT_EQ(Session.UserLocation, "Springfield");
  EXPECT_TRUE(Session.AnsiMode);
  EXPECT_EQ(Session.SecurityLevel, 20);
  EXPECT_EQ(Session.MinutesLeft, 45);
  EXPECT_TRUE(Session.IsRa10x);
  EXPECT_EQ(Session.ExitPath, "");
  // The path is filled in even though the EXITINFO step is switched off; the switch governs the
  // reading of the record only.
  EXPECT_EQ(Session.ExitInfoPath, "exitinfo.bbs");
  // Without the EXITINFO step the flags and the page length keep their defaults.
  for (const Text8& flags : Session.FlagText) EXPECT_EQ(flags, "");
  EXPECT_EQ(Session.ScreenLength, 24);
}

// An empty or blank last name leaves no trailing space after the first. A letter after a hyphen is
// capitalised, but one after an apostrophe is not. The joined name is cut at 35 characters: 20
// letters, a space and 19 letters make 40, of which the last 5 are lost, while UserLastName keeps
// all 19.
TEST_F(DropFiles, DorinfoNames) {
  const struct {
    Overrides lines;
    const char* user_name;
    const char* last_name;
    const char* sysop_name;
  } cases[] = {
      {{}, "Jane Doe", "DOE", "John Sysop"},
      {{{8, ""}}, "Jane", "", "John Sysop"},
      {{{8, "    "}, {3, "   "}}, "Jane", "", "John"},
      {{{7, "mary-ann"}, {8, "o'NEIL"}}, "Mary-Ann O'neil", "o'NEIL", "John Sysop"},
      {{{7, "ABCDEFGHIJKLMNOPQRST"}, {8, "UVWXYZABCDEFGHIJKLM"}},
       "Abcdefghijklmnopqrst Uvwxyzabcdefgh",
       "UVWXYZABCDEFGHIJKLM",
       "John Sysop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user_name);
    Fresh();
    ASSERT_EQ(ReadDorinfo(Dorinfo(c.lines)), std::nullopt);
    EXPECT_EQ(Session.UserName, c.user_name);
    EXPECT_EQ(Session.UserLastName, c.last_name);
    EXPECT_EQ(Session.SysopName, c.sysop_name);
  }
}

// The text is searched for COM0 to COM4 anywhere in the line and in capitals only. That is why
// "PORT COM2 FOSSIL" gives port 1, "COM10" is taken for COM1, and "com2" names no port. A line
// without a known port changes nothing, so LocalMode keeps the value it had.
TEST_F(DropFiles, DorinfoPortLine) {
  const struct {
    const char* line;
    bool local_before;
    bool local_mode;
    int com_port;
  } cases[] = {
      {"COM0", false, true, 0},     {"COM1", true, false, 0},
      {"COM2", true, false, 1},     {"COM4", true, false, 3},
      {"COM5", true, true, 0},      {"COM10", true, false, 0},
      {"  COM3  ", true, false, 2}, {"", true, true, 0},
      {"com2", true, true, 0},      {"PORT COM2 FOSSIL", true, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Fresh();
    // Set after the reset, which would overwrite it. Where a port is named, the starting value is
    // the opposite of the expected one, so a reader that did nothing would fail those cases.
    Session.LocalMode = c.local_before;
    ASSERT_EQ(ReadDorinfo(Dorinfo({{4, c.line}})), std::nullopt);
    EXPECT_EQ(Session.LocalMode, c.local_mode);
    EXPECT_EQ(Session.ComPort, c.com_port);
  }
}

// Only a trimmed "0" turns ANSI off; an empty line or "00" leaves it on. Security is kept as an
// unsigned 16-bit number, so 70000 becomes 70000 - 65536 = 4464 and -1 becomes 65535. Minutes are
// signed 16-bit, so 40000 becomes 40000 - 65536 = -25536. Text that is not wholly a number, such
// as "12a" or "1 2", gives 0.
TEST_F(DropFiles, DorinfoGraphicsAndNumbers) {
  const struct {
    const char* graphics;
    const char* security;
    const char* minutes;
    bool ansi;
    int security_level;
    int minutes_left;
  } cases[] = {
      {"0", "20", "45", false, 20, 45},          {"1", "+7", "-5", true, 7, -5},
      {"2", "-1", "  +9", true, 65535, 9},       {"", "40000", "40000", true, 40000, -25536},
      {"  0  ", "70000", "12a", false, 4464, 0}, {"00", "1 2", "--3", true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.graphics) + "/" + c.security + "/" + c.minutes);
    Fresh();
    ASSERT_EQ(ReadDorinfo(Dorinfo({{10, c.graphics}, {11, c.security}, {12, c.minutes}})), std::nullopt);
    EXPECT_EQ(Session.AnsiMode, c.ansi);
    EXPECT_EQ(Session.SecurityLevel, c.security_level);
    EXPECT_EQ(Session.MinutesLeft, c.minutes_left);
  }
}

TEST_F(DropFiles, ShortDorinfoReadsMissingLinesAsEmpty) {
  Lines ten(PlainDorinfo.begin(), PlainDorinfo.begin() + 10);
  ASSERT_EQ(ReadDorinfo(Join(ten)), std::nullopt);
  EXPECT_EQ(Session.SecurityLevel, 0);
  EXPECT_EQ(Session.MinutesLeft, 0);
  EXPECT_EQ(Session.UserName, "Jane Doe");
}

// The node number picks the file only while ForceDorinfo1 is off: node 3 then reads DORINFO3.DEF.
// After Fresh the same node reads DORINFO1.DEF again, from the directory given. The directory and
// file are created in mixed case and asked for in lower case, and ExitPath gains the closing
// backslash that the argument lacked.
TEST_F(DropFiles, DorinfoNameFollowsTheSwitchesAndThePath) {
  std::filesystem::create_directory("Drop");
  TempDir::Write("DORINFO3.DEF", Dorinfo({{7, "THREE"}}));
  TempDir::Write("Drop/DorInfo1.Def", Dorinfo({{7, "PATH"}}));

  Session.ForceDorinfo1 = false;
  ASSERT_EQ(Read("3"), std::nullopt);
  EXPECT_EQ(Session.UserFirstName, "THREE");

  Fresh();
  ASSERT_EQ(Read("3", "drop"), std::nullopt);
  EXPECT_EQ(Session.UserFirstName, "PATH");
  EXPECT_EQ(Session.ExitPath, "drop\\");
  EXPECT_EQ(Session.ExitInfoPath, "drop\\exitinfo.bbs");

  Fresh();
  Session.ForceDorinfo1 = false;
  // Neither DORINFO2.DEF nor another drop file exists in the working directory, and the one for
  // node 3 is not taken in its place.
  EXPECT_EQ(Read("2"), 4);
}

// Code 4 stands for a missing DORINFO, 5 for a missing DOOR.SYS or EXITINFO.BBS, and 6 for a
// missing directory. The first is an ordered end, so ErrorAddr stays empty, unlike the read error
// in ShortExitInfoIsAReadError.
TEST_F(DropFiles, MissingDropFilesEndTheProcess) {
  EXPECT_EQ(Read(), 4);
  EXPECT_FALSE(proc::ErrorAddr().has_value());

  Fresh();
  Session.UseDoorSys = true;
  EXPECT_EQ(Read(), 5);

  Fresh();
  TempDir::Write("dorinfo1.def", Dorinfo());
  Session.UseExitInfo = true;
  EXPECT_EQ(Read(), 5);

  Fresh();
  // The dorinfo1.def written above still lies in the working directory, so code 6 also shows that
  // a bad path does not fall back to it.
  EXPECT_EQ(Read("", "nowhere"), 6);
}

// A fixed clock gives every log line the same stamp, which lets whole lines be compared. The
// message name is empty here; the tests that expect one switch MultiNodeOn on.
TEST_F(DropFiles, DorinfoLogLines) {
  FakeClock clock(1992, 3, 14, 14, 2, 11);
  clock.Install();
  TempDir::Write("dorinfo1.def", Dorinfo());
  Session.DebugLogOn = true;
  ASSERT_EQ(Read(), std::nullopt);
  const std::string stamp = "03-14-92  14:02:11   ";
  EXPECT_EQ(SplitLines(TempDir::Read("QU_Debug.Log")),
            (Lines{stamp + "Searching For dorinfo1.def", stamp + "Reading Dorinfo",
                   stamp + "Assigning Online Message Name for RA 1.xx",
                   stamp + "Message name = ", stamp + "GetDorinfo completed successfully!"}));

  // Removed so that the next comparison can see only the lines of the second read. That read stops
  // at the missing EXITINFO.BBS and thus never reaches the message name or the closing line.
  std::filesystem::remove("QU_Debug.Log");
  Fresh();
  Session.DebugLogOn = true;
  Session.UseExitInfo = true;
  EXPECT_EQ(Read(), 5);
  EXPECT_EQ(SplitLines(TempDir::Read("QU_Debug.Log")),
            (Lines{stamp + "Searching For dorinfo1.def", stamp + "Reading Dorinfo",
                   stamp + "Searching for exitinfo.bbs", stamp + "Could not find exitinfo.bbs"}));
}

// Each flag byte is drawn with bit 0 at the left, so 0x01 is "X-------" and 0x80 is "-------X". A
// stored length of 0 leaves the default of 24, and 0x0132 gives 0x32, which is 50. In the
// double-sized file the second record is all zero, so reading that one would lose both the flags
// and the length.
TEST_F(DropFiles, ExitInfoGivesFlagsAndScreenLength) {
  const struct {
    std::size_t size;
    std::uint16_t screen_length;
    int expected_length;
  } cases[] = {
      {ExitInfoSize, 25, 25},
      {ExitInfoSize, 0, 24},
      {ExitInfoSize, 0x0132, 0x32},  // only the low byte is kept
      {ExitInfoSize * 2, 50, 50},    // the first record is read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen_length);
    Fresh();
    Session.UseExitInfo = true;
    Session.ShowSysopScreen = false;
    TempDir::Write("dorinfo1.def", Dorinfo());
    TempDir::Write("EXITINFO.BBS", ExitInfo(0x01, 0x80, 0xA5, 0xFF, c.screen_length, c.size));
    ASSERT_EQ(Read(), std::nullopt);
    EXPECT_EQ(Session.FlagText[0], "X-------");
    EXPECT_EQ(Session.FlagText[1], "-------X");
    EXPECT_EQ(Session.FlagText[2], "X-X--X-X");
    EXPECT_EQ(Session.FlagText[3], "XXXXXXXX");
    EXPECT_EQ(Session.ScreenLength, c.expected_length);
    // The raw record is kept as well as the decoded flags; the index is the same zero-based offset
    // that ExitInfo writes to.
    EXPECT_EQ(Session.ExitInfoRecord[361], 0x01);
    EXPECT_EQ(Session.UserName, "Jane Doe");
  }
}

// A file that exists but is shorter than one record ends with 100 and sets ErrorAddr, where a
// missing file would end with code 5.
TEST_F(DropFiles, ShortExitInfoIsAReadError) {
  Session.UseExitInfo = true;
  TempDir::Write("dorinfo1.def", Dorinfo());
  TempDir::Write("exitinfo.bbs", std::string(1000, '\0'));
  EXPECT_EQ(Read(), 100);
  EXPECT_TRUE(proc::ErrorAddr().has_value());
}

TEST_F(DropFiles, DoorSysStyleTest) {
  const struct {
    const char* first_line;
    const char* user_name;
  } cases[] = {
      {"COM1:", "John Smith"},  // GAP/PCBoard: the name is on line 10
      {"ABCD:xyz", "John Smith"},
      {"COM1", "John Smith"},  // the port alone, as WWIV writes it: GAP/PCBoard
      {"COM", "Com"},          // otherwise fewer than five characters: RemoteAccess
      {"COMX", "Comx"},
      {"COM1;", "Com1;"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_line);
    Fresh();
    ASSERT_EQ(ReadDoorSys(GapDoorSys({{1, c.first_line}})), std::nullopt);
    EXPECT_EQ(Session.UserName, c.user_name);
  }
}

// This style names neither board nor sysop, so the fixed texts "BBS" and "Sysop" are expected.
// UseExitInfo and the DORINFO paths play no part in this read.
TEST_F(DropFiles, GapDoorSys) {
  Session.UseDoorSys = true;
  TempDir::Write("DOOR.SYS", GapDoorSys());
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Session.BbsName, "BBS");
  EXPECT_EQ(Session.SysopFirstName, "Sysop");
  EXPECT_EQ(Session.SysopLastName, "");
  EXPECT_EQ(Session.SysopName, "Sysop");
  EXPECT_EQ(Session.UserName, "John Smith");
  EXPECT_FALSE(Session.LocalMode);
  EXPECT_EQ(Session.ComPort, 1);
  EXPECT_EQ(Session.BaudText, "2400 BAUD,N,8,1");
  EXPECT_EQ(Session.MinutesLeft, 60);
  EXPECT_TRUE(Session.AnsiMode);
  EXPECT_EQ(Session.UserLocation, "Springfield");
  EXPECT_EQ(Session.SecurityLevel, 30);
  // The DORINFO-only members stay as they were.
  EXPECT_FALSE(Session.IsRa10x);
  EXPECT_EQ(Session.ExitPath, "");
  EXPECT_EQ(Session.ExitInfoPath, "");
}

// The name is split at its first space and is not trimmed. Without a space both parts are the
// whole name. A leading space leaves nothing before it, so the first name becomes the whole line
// and the last name the rest. Unlike DORINFO, the parts are taken from the recased name: "SMITH"
// gives "Smith".
TEST_F(DropFiles, DoorSysNameSplit) {
  const struct {
    const char* line;
    const char* user_name;
    const char* first;
    const char* last;
  } cases[] = {
      {"JOHN SMITH", "John Smith", "John", "Smith"},
      {"SYSOP", "Sysop", "Sysop", "Sysop"},
      {" JOHN SMITH", " John Smith", " John Smith", "John Smith"},
      {"MARY ANN SMITH", "Mary Ann Smith", "Mary", "Ann Smith"},
      {"JOHN ", "John ", "John", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Both styles share these rules; only the line that holds the name differs, 10 for GAP and 1
    // for RemoteAccess.
    for (bool gap : {true, false}) {
      Fresh();
      ASSERT_EQ(ReadDoorSys(gap ? GapDoorSys({{10, c.line}}) : RaDoorSys({{1, c.line}})), std::nullopt);
      EXPECT_EQ(Session.UserName, c.user_name);
      EXPECT_EQ(Session.UserFirstName, c.first);
      EXPECT_EQ(Session.UserLastName, c.last);
    }
  }
}

// ANSI needs exactly "G" or "GR" in capitals. A number may have leading blanks or a sign, but a
// trailing blank makes it 0: " 10" is 10 and "30 " is 0. "COM5:" names no known port, so the
// session stays local as Fresh left it.
TEST_F(DropFiles, GapDoorSysFields) {
  const struct {
    Overrides lines;
    CallerLine line;
    int security;
  } cases[] = {
      {{{20, "G"}}, {false, 1, true, 60}, 30},
      {{{20, ""}}, {false, 1, false, 60}, 30},
      {{{20, "GRX"}}, {false, 1, false, 60}, 30},
      {{{20, "gr"}}, {false, 1, false, 60}, 30},
      {{{20, "R"}}, {false, 1, false, 60}, 30},
      {{{19, "30 "}, {15, " 10"}}, {false, 1, true, 0}, 10},
      {{{19, "-5"}, {15, "+10"}}, {false, 1, true, -5}, 10},
      {{{1, "COM0:"}}, {true, 0, true, 60}, 30},
      {{{1, "COM4:"}}, {false, 3, true, 60}, 30},
      {{{1, "COM5:"}}, {true, 0, true, 60}, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.front().second);
    Fresh();
    ASSERT_EQ(ReadDoorSys(GapDoorSys(c.lines)), std::nullopt);
    ExpectCallerLine(c.line);
    EXPECT_EQ(Session.SecurityLevel, c.security);
  }
}

// The port is a plain number counted from 1, with 0 for a local caller. Only its low 8 bits count,
// so 256 becomes 0 and is local. Here "GR" does not switch ANSI on, only "G" does.
TEST_F(DropFiles, RemoteAccessDoorSys) {
  const struct {
    Overrides lines;
    CallerLine line;
  } cases[] = {
      {{}, {false, 0, true, 45}},
      {{{2, "0"}}, {true, 0, true, 45}},
      {{{2, "2"}, {5, "GR"}}, {false, 1, false, 45}},
      {{{2, "4"}, {5, ""}, {4, "45 "}}, {false, 3, false, 0}},
      {{{2, "256"}}, {true, 0, true, 45}},
  };
  for (const auto& c : cases) {
    // The first case has no overrides, and front() on an empty vector is undefined, so it is
    // labelled separately.
    SCOPED_TRACE(c.lines.empty() ? "plain" : c.lines.front().second);
    Fresh();
    // A value other than the expected 0 is put in first, which shows that this style sets the
    // level and does not merely leave it alone.
    Session.SecurityLevel = 99;
    ASSERT_EQ(ReadDoorSys(RaDoorSys(c.lines)), std::nullopt);
    ExpectCallerLine(c.line);
    EXPECT_EQ(Session.BaudText, "2400 BAUD,N,8,1");
    EXPECT_EQ(Session.UserLocation, "Unknown");
    EXPECT_EQ(Session.SecurityLevel, 0);
    EXPECT_EQ(Session.BbsName, "BBS");
    EXPECT_EQ(Session.SysopName, "Sysop");
  }
}

// The closing backslash of the argument is not doubled in the logged path, and "DROP" finds the
// directory created as "drop". The "Looking for" line is logged when a path is given and is absent
// from the second read, which has none.
TEST_F(DropFiles, DoorSysLogLinesAndPath) {
  FakeClock clock(1992, 3, 14, 14, 2, 11);
  clock.Install();
  std::filesystem::create_directory("drop");
  TempDir::Write("drop/door.sys", RaDoorSys());
  Session.UseDoorSys = true;
  Session.DebugLogOn = true;
  ASSERT_EQ(Read("", "DROP\\"), std::nullopt);
  const std::string stamp = "03-14-92  14:02:11   ";
  EXPECT_EQ(SplitLines(TempDir::Read("QU_Debug.Log")),
            (Lines{stamp + "Looking for DROP\\door.sys", stamp + "Door.Sys is RemoteAccess Style",
                   stamp + "Succesfully read Door.Sys", stamp + "GetDorinfo completed successfully!"}));

  std::filesystem::remove("QU_Debug.Log");
  Fresh();
  Session.UseDoorSys = true;
  Session.DebugLogOn = true;
  TempDir::Write("door.sys", GapDoorSys());
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(SplitLines(TempDir::Read("QU_Debug.Log")),
            (Lines{stamp + "Door.Sys is a GAP/PCBoard Style", stamp + "Succesfully read Door.Sys",
                   stamp + "GetDorinfo completed successfully!"}));

  std::filesystem::remove("QU_Debug.Log");
  Fresh();
  Session.UseDoorSys = true;
  Session.DebugLogOn = true;
  // The missing directory ends the read before anything is logged, so the log compared below holds
  // the lines of the second attempt alone. That attempt finds the directory but no file in it,
  // hence 5 and not 6.
  EXPECT_EQ(Read("", "nodoor"), 6);
  std::filesystem::create_directory("nodoor");
  EXPECT_EQ(Read("", "nodoor"), 5);
  EXPECT_EQ(SplitLines(TempDir::Read("QU_Debug.Log")),
            (Lines{stamp + "Looking for nodoor\\door.sys", stamp + "Could not find nodoor\\door.sys"}));
}

// The online message file, named after the caller's node in USERON.BBS.
TEST_F(DropFiles, OnlineMessageName) {
  // Builds fixed-size records that are zero except for the caller's, whose name starts with a
  // length byte. caller_record counts from 1, and 0 leaves the caller out. Record 3 of 104 bytes
  // puts the length 8 at offset 208 and the name at 209 to 216.
  auto useron = [](std::size_t record_size, std::size_t count, std::size_t caller_record) {
    std::string bytes(record_size * count, '\0');
    if (caller_record > 0) {
      std::string name = "JANE DOE";
      bytes[(caller_record - 1) * record_size] = static_cast<char>(name.size());
      bytes.replace((caller_record - 1) * record_size + 1, name.size(), name);
    }
    return bytes;
  };
  // With 67-byte records the node is written after "node0", so 1 gives node01 and 12 gives
  // node012; a caller who is not listed gives -1 and thus node0-1. The 104-byte records set
  // IsRa110 and drop that extra zero. A SemaphorePath replaces the board directory in front of the
  // name.
  const struct {
    std::size_t record_size;
    std::size_t count;
    std::size_t caller_record;
    const char* semaphore_path;
    const char* name;
    bool ra110;
  } cases[] = {
      {67, 10, 1, "", ".\\node01.ra", false}, {67, 20, 12, "", ".\\node012.ra", false},
      {67, 3, 0, "", ".\\node0-1.ra", false}, {0, 0, 0, "", ".\\node00.ra", false},  // no USERON.BBS: node 0
      {104, 10, 3, "", ".\\node3.ra", true},  {104, 10, 3, "SEM\\", "SEM\\node3.ra", true},
  };
  // Names a board directory. Without one, the warning covered by
  // OnlineMessageNameWithoutBoardDirectory would switch MultiNodeOn off.
  setenv("RA", ".", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Session.MultiNodeOn = true;
    Session.SemaphorePath = c.semaphore_path;
    // The file of the previous case has to go, or the case without a USERON.BBS would find it.
    // Removing a file that does not exist is no error.
    std::filesystem::remove("useron.bbs");
    if (c.record_size > 0) TempDir::Write("useron.bbs", useron(c.record_size, c.count, c.caller_record));
    ASSERT_EQ(ReadDorinfo(Dorinfo()), std::nullopt);
    EXPECT_EQ(Session.OnlineMessageName, c.name);
    EXPECT_EQ(Session.IsRa110, c.ra110);
  }

  // QuickBBS: 66-byte records and the .dat name.
  Fresh();
  Session.UseDoorSys = true;
  Session.IsQbbs275 = true;
  Session.MultiNodeOn = true;
  TempDir::Write("useron.bbs", useron(66, 4, 2));
  // The name is in lower case here and in capitals in USERON.BBS, so finding node 2 shows that
  // case does not matter in the match.
  TempDir::Write("door.sys", RaDoorSys({{1, "jane doe"}}));
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Session.OnlineMessageName, ".\\node02.dat");
}

TEST_F(DropFiles, OnlineMessageNameWithoutBoardDirectory) {
  FakeClock clock(1992, 3, 14, 14, 2, 11);
  clock.Install();
  Session.MultiNodeOn = true;
  ASSERT_EQ(ReadDorinfo(Dorinfo()), std::nullopt);
  // The warning turned the multi-node functions off once; the name is still
  // completed, with the caller's node answered as 1.
  EXPECT_FALSE(Session.MultiNodeOn);
  EXPECT_FALSE(Session.IsRa10x);
  EXPECT_EQ(Session.OnlineMessageName, ".\\node01.ra");
  // The warning waits two seconds, and the fake clock counts them without the test really waiting.
  EXPECT_EQ(clock.SteadyMs(), 2000);
}

// The caller of the Envy board's drop files, in either of them.
void ExpectEnvyCaller() {
  EXPECT_EQ(Session.UserFirstName, "Alice");
  EXPECT_EQ(Session.UserLastName, "Tester");
  EXPECT_EQ(Session.UserName, "Alice Tester");
  EXPECT_EQ(Session.UserLocation, "Loopback City");
  EXPECT_FALSE(Session.LocalMode);
  EXPECT_EQ(Session.ComPort, 0);
  EXPECT_TRUE(Session.AnsiMode);
  EXPECT_EQ(Session.SecurityLevel, 10);
  EXPECT_EQ(Session.MinutesLeft, 120);
  EXPECT_EQ(Session.SysopName, "Sysop");
}

TEST_F(DropFiles, EnvyDorinfo) {
  // A Linux board writes lower-case names; the DOS name matches either way.
  std::filesystem::copy_file(Source("dorinfo1.def"), "DORINFO1.DEF");
  ASSERT_EQ(Read("1"), std::nullopt);
  ExpectEnvyCaller();
  EXPECT_EQ(Session.BbsName, "PEERS TEST BBS");
  EXPECT_EQ(Session.SysopFirstName, "sysop");
  EXPECT_EQ(Session.SysopLastName, "");
  EXPECT_EQ(Session.BaudText, "115200 BAUD,N,8,1");
}

// The style is not given to the reader: it is worked out from the first line of the copied file,
// as in DoorSysStyleTest.
TEST_F(DropFiles, EnvyDoorSys) {
  std::filesystem::copy_file(Source("door.sys"), "door.sys");
  Session.UseDoorSys = true;
  ASSERT_EQ(Read("1"), std::nullopt);
  ExpectEnvyCaller();
  EXPECT_EQ(Session.BaudText, "38400 BAUD,N,8,1");
  // Line 26: the caller's user number.
  EXPECT_EQ(Session.UserNumber, 1);
}

// The DOOR.SYS WWIV 5.9 writes for its new-user program: LF line ends, the
// port without its colon, 0 minutes left (the caller is not logged on yet).
TEST_F(DropFiles, WwivDoorSys) {
  std::filesystem::copy_file(std::string(MIRABEX_SOURCE_DIR) + "/tests/kit/session/data/wwiv/door.sys", "door.sys");
  Session.UseDoorSys = true;
  ASSERT_EQ(Read("1"), std::nullopt);
  EXPECT_EQ(Session.UserName, "Rick Deckard");
  EXPECT_FALSE(Session.LocalMode);
  EXPECT_EQ(Session.ComPort, 0);
  EXPECT_EQ(Session.UserLocation, "Los Angeles, CA");
  EXPECT_EQ(Session.SecurityLevel, 10);
  EXPECT_EQ(Session.MinutesLeft, 0);
  EXPECT_TRUE(Session.AnsiMode);
  EXPECT_EQ(Session.UserNumber, 2);
}

// QU_MINUTES stands over the drop file's 0 minutes; a value that is no
// number of minutes is named, and the drop file's minutes are kept.
TEST_F(DropFiles, MinutesSettingStandsOverTheDropFile) {
  const struct {
    const char* Value;
    std::int16_t Minutes;
    bool Named;
  } cases[] = {
      {"30", 30, false}, {" 45 ", 45, false}, {"32767", 32767, false}, {"0", 0, true},      {"32768", 0, true},
      {"-5", 0, true},   {"30m", 0, true},    {"", 0, false},          {"999999", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    Fresh();
    // Taking the problems empties the list, so nothing noted in an earlier case is carried along.
    dos::TakeSettingProblems();
    // Written anew for each case from the text of the sample. std::filesystem::copy_file would
    // fail from the second case on, because by default it does not replace an existing file.
    TempDir::Write("door.sys",
                   TempDir::Read(std::string(MIRABEX_SOURCE_DIR) + "/tests/kit/session/data/wwiv/door.sys"));
    setenv("QU_MINUTES", c.Value, 1);
    Session.UseDoorSys = true;
    ASSERT_EQ(Read("1"), std::nullopt);
    unsetenv("QU_MINUTES");
    EXPECT_EQ(Session.MinutesLeft, c.Minutes);
    // The start-up names one that is no number of minutes.
    RegisterKitSettings();
    EXPECT_EQ(!dos::SettingValueProblem("QU_MINUTES", c.Value).empty(), c.Named);
  }
}

TEST(FlagPicture, ShowsBitZeroFirst) {
  const struct {
    std::uint8_t flags;
    const char* picture;
  } cases[] = {
      {0x01, "X-------"}, {0x00, "--------"}, {0xFF, "XXXXXXXX"},
      {0x81, "X------X"}, {0x80, "-------X"}, {0xA5, "X-X--X-X"},
  };
  // The flags are cast to int so that a failure prints a number and not a character.
  for (const auto& c : cases) EXPECT_EQ(FlagPicture(c.flags), c.picture) << int(c.flags);
  // The table is indexed the other way round from FlagPicture: its pictures show bit 7 first.
  // Index 1 is thus "-------X" and index 128 is "X-------", the picture that FlagPicture gives for
  // 0x01; 0x0C, bits 2 and 3, comes out as "----XX--".
  EXPECT_EQ(FlagPictureTable[1], "-------X");
  EXPECT_EQ(FlagPictureTable[128], "X-------");
  EXPECT_EQ(FlagPictureTable[0x0C], "----XX--");
}

}  // namespace
