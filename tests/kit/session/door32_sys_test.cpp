// DOOR32.SYS, named by QU_DROPFILE: the caller, the line, the emulation and
// the user number, from files with either line end, cut short or damaged.
#include "kit/session/door32_sys.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/session/drop_files.h"
#include "kit/session/session_state.h"
#include "platform/console/console.h"
#include "platform/dos/paths.h"
#include "platform/dos/settings_testing.h"
#include "platform/fossil/driver.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fresh_session.h"
#include "tests/support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// ENiGMA's door32.sys for a telnet caller: comm type 2, handle -1.
const Lines EnigmaDoor32 = {"2", "-1", "57600", "ENiGMA TEST BBS", "6", "Roy Batty", "Nexus Six", "10", "90", "1", "1"};

std::string Join(const Lines& lines, const std::string& end) {
  std::string out;
  for (const std::string& line : lines) out += line + end;
  return out;
}

class Door32Sys : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"QU_DROPDIR", "QU_DROPFILE", "QU_COM1", "RA", "QUICK"}) unsetenv(name);
    dos::ReloadDriveMap();
    FreshSession();
    dos::ResetSettingProblemsForTest();
    fossil::ResetDriverForTest();
    // Reading a drop file shows the sysop information screen, which opens
    // its box frame by frame and then pauses: on this clock that takes no
    // time.
    clock_.Install();
  }
  void TearDown() override {
    for (const char* name : {"QU_DROPFILE", "QU_COM1"}) unsetenv(name);
    fossil::ResetDriverForTest();
  }

  FakeClock clock_{1994, 3, 1, 12, 0, 0};

  // GetDorinfo with QU_DROPFILE naming `name`; the exit code when it ended
  // the process.
  static std::optional<int> Read(const std::string& name) {
    setenv("QU_DROPFILE", name.c_str(), 1);
    try {
      GetDorinfo("1", "");
    } catch (const proc::ProcessEnd& end) {
      return end.code;
    }
    return std::nullopt;
  }
  static std::optional<int> ReadBytes(const std::string& bytes, const std::string& name = "door32.sys") {
    TempDir::Write(name, bytes);
    return Read(name);
  }

  TempDir dir_;
};

TEST_F(Door32Sys, FieldsWithEitherLineEnd) {
  for (const std::string end : {"\r\n", "\n"}) {
    SetSessionDefaults();
    ASSERT_EQ(ReadBytes(Join(EnigmaDoor32, end)), std::nullopt);
    // The real name is the caller's name, as DOOR.SYS gives it.
    EXPECT_EQ(Session.UserName, "Roy Batty");
    EXPECT_EQ(Session.UserFirstName, "Roy");
    EXPECT_EQ(Session.UserLastName, "Batty");
    EXPECT_EQ(Session.UserNumber, 6);
    EXPECT_EQ(Session.BbsName, "ENiGMA TEST BBS");
    EXPECT_EQ(Session.SysopName, "Sysop");
    EXPECT_EQ(Session.BaudText, "57600 BAUD,N,8,1");
    EXPECT_EQ(Session.UserLocation, "Unknown");
    EXPECT_EQ(Session.SecurityLevel, 10);
    EXPECT_EQ(Session.MinutesLeft, 90);
    EXPECT_TRUE(Session.AnsiMode);
    EXPECT_FALSE(Session.LocalMode);
    EXPECT_EQ(Session.ComPort, 0);
  }
}

// The file Envy wrote: comm type 0 with the board's own socket number.
TEST_F(Door32Sys, TheFileEnvyWrote) {
  std::filesystem::copy_file(std::string(MIRABEX_SOURCE_DIR) + "/tests/kit/session/data/envy/door32.sys", "door32.sys");
  ASSERT_EQ(Read("door32.sys"), std::nullopt);
  EXPECT_EQ(Session.UserName, "Dave Holden");
  EXPECT_EQ(Session.UserNumber, 7);
  EXPECT_EQ(Session.BbsName, "Envy 0.1-6c10b02");
  EXPECT_EQ(Session.MinutesLeft, 120);
  EXPECT_TRUE(Session.LocalMode);
  EXPECT_TRUE(fossil::PortUsesStdio(0));
}

TEST_F(Door32Sys, LinesCutShortOrDamaged) {
  struct Case {
    const char* what;
    Lines lines;
    bool ansi;
    std::int32_t number;
    std::int16_t minutes;
    bool local;
  };
  auto with = [](std::size_t line, const std::string& value) {
    Lines lines = EnigmaDoor32;
    lines[line - 1] = value;
    return lines;
  };
  const Case cases[] = {
      {"ASCII", with(10, "0"), false, 6, 90, false},
      {"ANSI", with(10, "1"), true, 6, 90, false},
      {"AVATAR", with(10, "2"), true, 6, 90, false},
      {"RIP", with(10, "3"), true, 6, 90, false},
      {"MaxGraphics", with(10, "4"), true, 6, 90, false},
      {"an emulation beyond the list", with(10, "5"), false, 6, 90, false},
      {"an emulation that is no number", with(10, "ANSI"), false, 6, 90, false},
      {"a local call", with(1, "0"), true, 6, 90, true},
      {"a serial caller", with(1, "1"), true, 6, 90, false},
      {"a user number with blanks", with(5, " 42 "), true, 42, 90, false},
      {"a user number that is no number", with(5, "6x"), true, 0, 90, false},
      {"a negative user number", with(5, "-6"), true, 0, 90, false},
      {"a user number past 32 bits", with(5, "4294967302"), true, 0, 90, false},
      {"minutes that are no number", with(9, "90 "), true, 6, 0, false},
      {"cut after the user number", Lines(EnigmaDoor32.begin(), EnigmaDoor32.begin() + 5), false, 6, 0, false},
  };
  for (const Case& c : cases) {
    SetSessionDefaults();
    ASSERT_EQ(ReadBytes(Join(c.lines, "\r\n")), std::nullopt) << c.what;
    EXPECT_EQ(Session.AnsiMode, c.ansi) << c.what;
    EXPECT_EQ(Session.UserNumber, c.number) << c.what;
    EXPECT_EQ(Session.MinutesLeft, c.minutes) << c.what;
    EXPECT_EQ(Session.LocalMode, c.local) << c.what;
  }
  // An empty file is no drop file: the door ends as without one.
  SetSessionDefaults();
  EXPECT_EQ(ReadBytes(""), 5);
  // Cut after the user number: no name, the board's texts stand.
  SetSessionDefaults();
  ASSERT_EQ(ReadBytes(Join(Lines(EnigmaDoor32.begin(), EnigmaDoor32.begin() + 5), "\n")), std::nullopt);
  EXPECT_EQ(Session.UserName, "");
  EXPECT_EQ(Session.BbsName, "ENiGMA TEST BBS");
}

TEST_F(Door32Sys, ChosenByItsNameInAnyCaseAndMissingIsExitCode5) {
  ASSERT_EQ(ReadBytes(Join(EnigmaDoor32, "\r\n"), "DOOR32.SYS"), std::nullopt);
  EXPECT_EQ(Session.UserNumber, 6);
  std::filesystem::create_directories("drop/node1");
  SetSessionDefaults();
  ASSERT_EQ(ReadBytes(Join(EnigmaDoor32, "\r\n"), "drop/node1/Door32.Sys"), std::nullopt);
  EXPECT_EQ(Session.UserName, "Roy Batty");
  EXPECT_EQ(Read("drop/node1/missing/DOOR32.SYS"), 5);
  EXPECT_EQ(Read("door32.sy"), 4);  // another name: read as DORINFO, and missing
  EXPECT_TRUE(IsDoor32SysName("/srv/bbs/tmp/1/door32.sys"));
  EXPECT_FALSE(IsDoor32SysName("/srv/bbs/tmp/1/door.sys"));
  EXPECT_FALSE(IsDoor32SysName("xdoor32.sys"));
}

// The handle is the caller's line only for telnet, without QU_COM1, when it
// is a socket of this process.
TEST_F(Door32Sys, TheHandleAsTheCallersLine) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  TempDir::Write("not-a-socket", "x");
  const int file = ::open("not-a-socket", O_RDONLY);
  ASSERT_GE(file, 0);
  struct Case {
    const char* what;
    std::string comm_type;
    int handle;
    const char* com1;  // QU_COM1, or null
    bool bound;
  };
  const Case cases[] = {
      {"a telnet socket", "2", pair[0], nullptr, true},
      {"QU_COM1 wins", "2", pair[0], "stdio", false},
      {"a local call", "0", pair[0], nullptr, false},
      {"a serial caller", "1", pair[0], nullptr, false},
      {"no handle (-1)", "2", -1, nullptr, false},
      {"a file, not a socket", "2", file, nullptr, false},
      {"a closed descriptor", "2", 999, nullptr, false},
      // 65536 + the socket: no 16-bit wrap onto it.
      {"a number past 16 bits", "2", 65536 + pair[0], nullptr, false},
  };
  for (const Case& c : cases) {
    fossil::ResetDriverForTest();
    SetSessionDefaults();
    if (c.com1) setenv("QU_COM1", c.com1, 1);
    Lines lines = EnigmaDoor32;
    lines[0] = c.comm_type;
    lines[1] = std::to_string(c.handle);
    ASSERT_EQ(ReadBytes(Join(lines, "\r\n")), std::nullopt) << c.what;
    EXPECT_EQ(!fossil::PortUsesStdio(0), c.bound) << c.what;
    unsetenv("QU_COM1");
  }
  ::close(file);
  ::close(pair[0]);
  ::close(pair[1]);
}

}  // namespace
