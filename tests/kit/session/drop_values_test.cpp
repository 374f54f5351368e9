// The drop file parsers on a file's lines alone: no board directory, and the
// session record untouched until the values are applied.
#include "kit/session/drop_values.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/session/door32_sys.h"
#include "kit/session/door_sys.h"
#include "kit/session/dorinfo.h"
#include "kit/session/exit_info_read.h"
#include "kit/session/session_state.h"
#include "tests/support/fresh_session.h"

namespace {

// The lines as the reader gives them: line n at index n.
template <typename LineArray>
LineArray LinesOf(const std::vector<std::string>& texts) {
  LineArray lines;
  for (std::size_t k = 0; k < texts.size() && k + 1 < lines.size(); ++k) lines[k + 1] = texts[k];
  return lines;
}

// What a drop file says of the caller's line.
struct Line {
  // An empty value means that the file does not say, which is different from false or 0: when the
  // values are applied, such a field leaves the session as it was.
  std::optional<bool> local_mode;
  std::optional<std::uint8_t> com_port;
  std::optional<std::int32_t> socket;
};

// An empty optional equals only another empty one, so a parser that gave port 0 where none was
// named would fail here.
void ExpectLine(const DropValues& values, const Line& line) {
  EXPECT_EQ(values.LocalMode, line.local_mode);
  EXPECT_EQ(values.ComPort, line.com_port);
  EXPECT_EQ(values.CallerSocket, line.socket);
}

// COM0 makes the session local without giving a port, while COM9 gives neither. Missing lines
// parse like empty ones: names are empty, numbers are 0 and ANSI is on, because only a trimmed "0"
// turns it off. No DORINFO line gives a user number.
TEST(DropValues, DorinfoLinesTrimmedAndNamed) {
  const struct {
    std::vector<std::string> lines;
    const char* bbs;
    const char* sysop;
    const char* user;
    Line line;
    bool ansi;
    int security;
    int minutes;
  } cases[] = {
      {{"My Board", "JOHN", "SYSOP", "COM2", "2400 BAUD,N,8,1", " 0", "JANE", "DOE", "Springfield", "1", "20", "45"},
       "MY BOARD",
       "John Sysop",
       "Jane Doe",
       {false, 1, {}},
       true,
       20,
       45},
      {{"  b  ", " JOHN ", "", "COM0", "0", "", "JANE", "", "", " 0 ", "x", ""},
       "B",
       "John",
       "Jane",
       {true, {}, {}},
       false,
       0,
       0},
      // A port line that names no port leaves the line as it is.
      {{"b", "s", "", "COM9"}, "B", "S", "", {}, true, 0, 0},
      {{}, "", "", "", {}, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bbs);
    const DropValues values = ParseDorinfo(LinesOf<DorinfoLines>(c.lines));
    EXPECT_EQ(values.BbsName, c.bbs);
    EXPECT_EQ(values.SysopName, c.sysop);
    EXPECT_EQ(values.UserName, c.user);
    ExpectLine(values, c.line);
    EXPECT_EQ(values.AnsiMode, c.ansi);
    EXPECT_EQ(values.SecurityLevel, c.security);
    EXPECT_EQ(values.MinutesLeft, c.minutes);
    EXPECT_EQ(values.UserNumber, std::nullopt);
  }
}

TEST(DropValues, DoorSysInBothStyles) {
  std::vector<std::string> gap = {"COM3:",       "2400", "8",   "1", "19200", "Y",  "N", "Y",    "Y",  "MARY ANN SMITH",
                                  "Springfield", "555",  "555", "X", "30",    "12", "",  "3600", "60", "GR"};
  gap.resize(36);
  gap[25] = " 42 ";
  gap[35] = "mary ann";
  const DoorSysLines gap_lines = LinesOf<DoorSysLines>(gap);
  ASSERT_TRUE(IsGapDoorSys(gap_lines[1]));
  const DropValues g = ParseGapDoorSys(gap_lines);
  EXPECT_EQ(g.BbsName, "BBS");
  EXPECT_EQ(g.SysopName, "Sysop");
  EXPECT_EQ(g.UserName, "Mary Ann Smith");
  EXPECT_EQ(g.UserFirstName, "Mary");
  EXPECT_EQ(g.UserLastName, "Ann Smith");
  ExpectLine(g, {false, 2, {}});
  EXPECT_EQ(g.BaudText, "19200 BAUD,N,8,1");
  EXPECT_EQ(g.UserLocation, "Springfield");
  EXPECT_EQ(g.SecurityLevel, 30);
  EXPECT_EQ(g.MinutesLeft, 60);
  EXPECT_TRUE(g.AnsiMode);
  // Blanks on both sides of the user number are accepted, whereas a trailing blank on the minutes
  // line gives 0.
  EXPECT_EQ(g.UserNumber, 42);
  // The login, on line 36 of the long files, as it stands.
  EXPECT_EQ(g.UserLogin, "mary ann");
  // A UTF-8 name longer than the session keeps is cut at a character's end.
  gap[9] =
      "\xC3\x85sa \xC3\x85kesson-\xC3\x96"
      "berg L\xC3\xB6nnqvist St\xC3\xA5hl \xC3\x96";
  // The limit is 35 bytes, not 35 letters. "St" ends at byte 34 and the next letter takes two
  // bytes, 35 and 36, so it is left out whole instead of being split.
  EXPECT_EQ(ParseGapDoorSys(LinesOf<DoorSysLines>(gap)).UserName,
            "\xC3\x85sa \xC3\x85kesson-\xC3\x96"
            "berg L\xC3\xB6nnqvist St");

  // A port of 0 is local but still gives ComPort 0, unlike COM0 in a DORINFO. For 257 the low 8
  // bits are 1, which is COM1 and therefore port 0.
  const struct {
    std::vector<std::string> lines;
    Line line;
    bool ansi;
  } ra_cases[] = {
      {{"JOHN SMITH", "0", "2400", "45", "G"}, {true, 0, {}}, true},
      {{"JOHN SMITH", "2", "2400", "45", "GR"}, {false, 1, {}}, false},
      {{"JOHN SMITH", "257", "2400", "45", ""}, {false, 0, {}}, false},  // the low 8 bits: COM1
  };
  for (const auto& c : ra_cases) {
    // This is the plain list counted from 0, so index 1 is the port; in the parsed array below,
    // index 1 is the first line, which holds the name.
    SCOPED_TRACE(c.lines[1]);
    const DoorSysLines lines = LinesOf<DoorSysLines>(c.lines);
    ASSERT_FALSE(IsGapDoorSys(lines[1]));
    const DropValues r = ParseRaDoorSys(lines);
    EXPECT_EQ(r.UserName, "John Smith");
    ExpectLine(r, c.line);
    EXPECT_EQ(r.AnsiMode, c.ansi);
    EXPECT_EQ(r.UserLocation, "Unknown");
    EXPECT_EQ(r.MinutesLeft, 45);
    EXPECT_EQ(r.UserNumber, std::nullopt);
  }
}

// Type 0 is local and type 1 a serial line, whose handle is not used. Type 2 takes the handle as a
// socket if it is a number of 0 or more, so "-1", "7x" and an empty handle leave the socket unset
// while the caller still counts as remote. An empty type reads as 0, and an unknown type such as 3
// says nothing of the line.
TEST(DropValues, Door32SysCommTypeAndHandle) {
  const struct {
    const char* type;
    const char* handle;
    Line line;
  } cases[] = {
      {"0", "7", {true, {}, {}}},  {"1", "7", {false, 0, {}}},  {"2", "7", {false, 0, 7}}, {"2", "0", {false, 0, 0}},
      {"2", "-1", {false, 0, {}}}, {"2", "7x", {false, 0, {}}}, {"2", "", {false, 0, {}}}, {"3", "7", {}},
      {"", "7", {true, {}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "/" + c.handle);
    const DropValues values = ParseDoor32Sys(
        LinesOf<Door32SysLines>({c.type, c.handle, "57600", "", "6", "ROY BATTY", "Nexus", "10", "90", "3", "1"}));
    ExpectLine(values, c.line);
    EXPECT_EQ(values.BbsName, "BBS");
    EXPECT_EQ(values.UserName, "Roy Batty");
    EXPECT_EQ(values.UserNumber, 6);
    EXPECT_EQ(values.UserLogin, "Nexus");
    EXPECT_EQ(values.BaudText, "57600 BAUD,N,8,1");
    EXPECT_TRUE(values.AnsiMode);
  }
}

TEST(DropValues, ExitInfoRecordFlagsAndScreenLength) {
  // Starts out all zero, so flag bytes that are not set give "--------" and a length of 0 gives no
  // value, which leaves the choice of a default to the code that applies it.
  std::array<std::uint8_t, ExitInfoSize> record{};
  record[361] = 0x01;
  record[364] = 0xA5;
  ExitInfoValues values = ParseExitInfoRecord(record);
  EXPECT_EQ(values.FlagText[0], "X-------");
  EXPECT_EQ(values.FlagText[1], "--------");
  EXPECT_EQ(values.FlagText[3], "X-X--X-X");
  EXPECT_EQ(values.ScreenLength, std::nullopt);
  record[389] = 0x32;
  record[390] = 0x01;
  // 0x32 and 0x01 together are 0x0132, but only the low byte is used.
  EXPECT_EQ(ParseExitInfoRecord(record).ScreenLength, 0x32);
}

TEST(DropValues, ParsingLeavesTheSessionAloneAndApplyingKeepsWhatIsNotGiven) {
  FreshSession();
  // Values that differ from a fresh session, so that a field wrongly applied as 0 would be
  // noticed.
  Session.ComPort = 3;
  Session.UserNumber = 9;
  const DropValues values = ParseDorinfo(LinesOf<DorinfoLines>({"b", "s", "", "", "", "", "JANE"}));
  // Checked between parsing and applying: the name is already in values but must not have reached
  // the session.
  EXPECT_EQ(Session.UserName, "");
  ApplyDropValues(values);
  EXPECT_EQ(Session.UserName, "Jane");
  EXPECT_EQ(Session.BbsName, "B");
  EXPECT_TRUE(Session.LocalMode);
  EXPECT_EQ(Session.ComPort, 3);
  EXPECT_EQ(Session.UserNumber, 9);
}

// The reader cases "a" to "z" only; on a board whose UTF-8 names have a
// case for every letter they reach the session cased so, and otherwise (a
// code page 437 board, a user.lst of UTF-8) byte for byte as the reader gave
// them.
TEST(DropValues, AUtf8BoardsNamesCasedForEveryLetter) {
  // Only the ASCII letters are recased at this stage. The two-byte letters pass unchanged but
  // still count as part of the word, so the "M" after the last of them becomes small and does not
  // start a new word.
  std::vector<std::string> door_sys = {"COM1:", "38400", "8", "1", "38400",
                                       "Y",     "N",     "Y", "Y", "ZO\xC3\x8B \xC3\x85NGSTR\xC3\x96M"};
  const DropValues read = ParseGapDoorSys(LinesOf<DoorSysLines>(door_sys));
  EXPECT_EQ(read.UserName, "Zo\xC3\x8B \xC3\x85ngstr\xC3\x96m");
  const DropValues dorinfo =
      ParseDorinfo(LinesOf<DorinfoLines>({"Board", "\xC3\x89LODIE", "\xC3\x85STR\xC3\x96M", "COM0", "0 BAUD", "0",
                                          "ZO\xC3\x8B", "\xC3\x85NGSTR\xC3\x96M"}));

  // Each round sets just one of the two conditions, UTF-8 or casing for every letter. Neither is
  // enough alone, so the names arrive exactly as parsed.
  for (const bool utf8 : {false, true}) {
    FreshSession();
    if (utf8) Session.BoardCharset = dos::TextCharset::Utf8;
    Session.BoardCasesEveryLetter = !utf8;
    ApplyDropValues(read);
    EXPECT_EQ(Session.UserName, "Zo\xC3\x8B \xC3\x85ngstr\xC3\x96m");
    ApplyDropValues(dorinfo);
    EXPECT_EQ(Session.SysopName, "\xC3\x89lodie \xC3\x85str\xC3\x96m");
  }

  FreshSession();
  Session.BoardCharset = dos::TextCharset::Utf8;
  // With both conditions met, the capital letters inside a word are made small as well: C3 8B
  // becomes C3 AB and C3 96 becomes C3 B6, while the first letter of the word, C3 85, stays a
  // capital.
  Session.BoardCasesEveryLetter = true;
  ApplyDropValues(read);
  EXPECT_EQ(Session.UserName, "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m");
  EXPECT_EQ(Session.SysopName, "Sysop");
  ApplyDropValues(dorinfo);
  // The DORINFO names come from separate lines and the DOOR.SYS name from a single one, yet both
  // must give the same result.
  EXPECT_EQ(Session.UserName, "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m");
  EXPECT_EQ(Session.SysopName, "\xC3\x89lodie \xC3\x85str\xC3\xB6m");
}

}  // namespace
