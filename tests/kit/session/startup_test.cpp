/*
 * Exercises the door's start-up and shutdown: environment switches, hardware detection, defaults,
 * banner, BBS directory and debug log. The tests first put wrong or non-default values into the
 * global Session, set variables through EnvSetting, call one step and compare Session, the local
 * screen or the files in a temporary directory. Steps that may end the process run under EndOf,
 * which gives the exit code, or nullopt when the step returns. The order matters in the code under
 * test: switches and detection come before SetDefaults, which keeps their results, and DetectShare
 * comes before SetShareRetry.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/session/session_state.h"
#include "kit/session/startup.h"
#include "kit/terminal/output.h"
#include "platform/console/console.h"
#include "platform/dos/paths.h"
#include "platform/dos/settings.h"
#include "platform/dos/system.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/video/video.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fresh_session.h"
#include "tests/support/local_screen.h"
#include "tests/support/process_end.h"
#include "tests/support/temp_dir.h"

namespace {

// Sets or unsets an environment variable for the life of the object.
class EnvSetting {
 public:
  // A null value unsets the variable, while "" leaves it set but empty; the tests need both. The
  // old value is copied before the change, because setenv may invalidate the pointer getenv
  // returned.
  EnvSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Objects for the same name may be nested, as ra_ in the fixture and a local one in a test: the
  // inner one dies first and puts back what the outer one had set.
  ~EnvSetting() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  // A copy would restore the variable a second time, at the wrong moment.
  EnvSetting(const EnvSetting&) = delete;
  EnvSetting& operator=(const EnvSetting&) = delete;

 private:
  std::string name_;
  // Empty when the variable was not set at all, so that the destructor unsets it instead of
  // leaving it as "".
  std::optional<std::string> old_;
};

class Startup : public ::testing::Test {
 protected:
  void SetUp() override { FreshSession(); }
  void TearDown() override {
    // The locals of the test body are gone by now, so a QU_DRIVE_C set there is already restored
    // and the reload drops its mapping.
    proc::ResetForTest();
    dos::ReloadDriveMap();
  }

  TempDir dir_;
  // These members are built before SetUp and destroyed after TearDown, so no test sees the values
  // of the shell that started it.
  EnvSetting ra_{"RA", nullptr};
  EnvSetting quick_{"QUICK", nullptr};
  EnvSetting debug_{"QU_DEBUG", nullptr};
  EnvSetting rasem_{"RASEM", nullptr};
  EnvSetting outbuff_{"OUTBUFF", nullptr};
};

// The whole value must be "on" in either case; nothing is trimmed, so "ON " and "ON" with a tab
// leave buffering off.
TEST_F(Startup, OutputBufferingSwitch) {
  const struct {
    const char* value;
    bool buffering;
  } cases[] = {
      {nullptr, false},         {"", false},    {"on", true},   {"On", true},   {"ON", true},
      {"ON ", false},           {" ON", false}, {"OFF", false}, {"ONE", false}, {"ON\t", false},
      {"on          x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
    EnvSetting outbuff("OUTBUFF", c.value);
    // Starting from the opposite value shows that the switch is written in both directions, not
    // merely left alone.
    Session.OutputBuffering = !c.buffering;
    ASSERT_EQ(EndOf(ReadEnvSwitches), std::nullopt);
    EXPECT_EQ(Session.OutputBuffering, c.buffering);
  }
}

// A path gets a closing backslash unless it has one, and keeps its letter case: "c:\sem" becomes
// "c:\sem\", while "C:\" stays as it is. A lone backslash counts as no path.
TEST_F(Startup, SemaphorePathFromRasem) {
  std::filesystem::create_directory("SEM");
  // Drive C becomes the temporary directory, so C:\SEM is the directory just made and C:\NOPE does
  // not exist. The map must be reloaded after the variable is set.
  EnvSetting drive("QU_DRIVE_C", dir_.Path().c_str());
  dos::ReloadDriveMap();
  const struct {
    const char* value;
    const char* path;
  } cases[] = {
      {nullptr, ""},
      {"", ""},
      {"\\", ""},
      {"C:\\SEM", "C:\\SEM\\"},
      {"C:\\SEM\\", "C:\\SEM\\"},
      {"c:\\sem", "c:\\sem\\"},
      {"SEM", "SEM\\"},
      {"C:\\", "C:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
    EnvSetting rasem("RASEM", c.value);
    Session.SemaphorePath = "stale";
    ASSERT_EQ(EndOf(ReadEnvSwitches), std::nullopt);
    EXPECT_EQ(Session.SemaphorePath, c.path);
    // Testing the path must not leave the process in another directory: the relative "SEM" and the
    // later files depend on it.
    EXPECT_EQ(std::filesystem::current_path(), dir_.Path());
  }

  EnvSetting rasem("RASEM", "C:\\NOPE");
  EXPECT_EQ(EndOf(ReadEnvSwitches), 6);
}

// RASEM is read before the session has its defaults and start stamps: the
// session watch has no session to watch yet, whatever its members hold (at
// process start, or with the caller's time at 0 and the line not known to
// be local), and the end is the directory's, exit code 6, with the two
// lines on the local screen.
TEST_F(Startup, UnusableRasemAtProcessStartEndsWithSix) {
  FakeClock clock(1992, 3, 14, 14, 2, 11);
  clock.Install();
  for (bool time_run_out : {false, true}) {
    SCOPED_TRACE(time_run_out);
    proc::ResetForTest();
    LocalScreen screen;
    Session = SessionState{};
    ASSERT_FALSE(Session.DefaultsSet);
    if (time_run_out) {
      Session.MinutesLeft = 0;
      Session.LocalMode = false;
    }
    EnvSetting rasem("RASEM", "C:\\NOPE\\");
    EXPECT_EQ(EndOf(ReadEnvSwitches), 6);
    // No error address: this is an orderly end, unlike the run-time error of an unwritable debug
    // log.
    EXPECT_FALSE(proc::ErrorAddr().has_value());
    EXPECT_EQ(screen.Take(), "A Directory Change error has occured trying to locate\r\nC:\\NOPE\r\n");
  }
}

TEST_F(Startup, VideoAdapter) {
  const struct {
    const char* adapter;
    std::uint16_t segment;
    bool snow;
  } cases[] = {
      {"VGA", 0xB800, false},
      {"EGA", 0xB800, false},
      {"CGA", 0xB800, true},
      {"MONO", 0xB000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adapter);
    video::ResetVideoForTest(c.adapter);
    // A value no adapter gives, so the 0 expected below must come from DetectVideo.
    Session.VideoOffset = 99;
    DetectVideo();
    EXPECT_EQ(Session.VideoSegment, c.segment);
    EXPECT_EQ(Session.SnowCheck, c.snow);
    EXPECT_EQ(Session.VideoOffset, 0);
  }
  video::ResetVideoForTest("CGA");
  EXPECT_FALSE(EgaVgaPresent());
  video::ResetVideoForTest("EGA");
  EXPECT_TRUE(EgaVgaPresent());
}

TEST_F(Startup, Desqview) {
  {
    EnvSetting desqview("QU_DESQVIEW", nullptr);
    EXPECT_FALSE(DetectDesqview());
  }
  EnvSetting desqview("QU_DESQVIEW", "on");
  EXPECT_TRUE(DetectDesqview());
}

// SetDefaults resets the session but carries over what was found out before it: semaphore path,
// DESQview, buffering, video and SHARE. Each of these gets a non-default value first, so that a
// lost one shows. The rest is reset, as the minutes from 77 to 5.
TEST_F(Startup, DefaultsInstallTheShutdown) {
  Session.SemaphorePath = "C:\\SEM\\";
  Session.DesqviewPresent = true;
  Session.OutputBuffering = true;
  Session.VideoSegment = 0xB000;
  Session.VideoOffset = 2;
  Session.SnowCheck = true;
  Session.ShareInstalled = true;
  Session.InUseFileName = "MIRABEX.ON";
  Session.ExitHook = nullptr;
  Session.MinutesLeft = 77;
  Session.UserName = "John Smith";
  Session.DefaultsSet = false;
  SetDefaults();
  EXPECT_TRUE(Session.DefaultsSet);
  EXPECT_EQ(Session.UserName, "");
  EXPECT_EQ(Session.VideoSegment, 0xB000);
  EXPECT_EQ(Session.VideoOffset, 2);
  EXPECT_TRUE(Session.SnowCheck);
  EXPECT_TRUE(Session.ShareInstalled);
  EXPECT_EQ(proc::GetExitProcedure(), &KitShutdown);
  EXPECT_EQ(Session.ExitHook, &DefaultExitHook);
  EXPECT_EQ(Session.InUseFileName, "");
  EXPECT_EQ(Session.SemaphorePath, "C:\\SEM\\");
  EXPECT_TRUE(Session.DesqviewPresent);
  EXPECT_TRUE(Session.OutputBuffering);
  EXPECT_TRUE(Session.LocalMode);
  EXPECT_EQ(Session.MinutesLeft, 5);
}

// SetShareRetry acts only when SHARE was detected: the count stays 0 on the first call and becomes
// 8 after DetectShare.
TEST_F(Startup, ShareRetries) {
  Session.ShareInstalled = false;
  dos::SetSharingRetry(0, 0);
  SetShareRetry();
  EXPECT_EQ(dos::SharingRetriesForTest(), 0);
  DetectShare();
  EXPECT_TRUE(Session.ShareInstalled);
  SetShareRetry();
  EXPECT_EQ(dos::SharingRetriesForTest(), 8);
}

TEST_F(Startup, Banner) {
  const std::string banner = "\r\n\xFE Compiled Using Quillo Version 3.2/b1\r\n\xFE Compiled on Feb 6, 1992\r\n";
  const struct {
    const char* debug;
    bool on;
    std::string screen;
  } cases[] = {
      {nullptr, false, banner},
      {"On", true, "Debugging Log enabled - QU_DEBUG.LOG\r\n" + banner},
      {"ON ", false, banner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.debug != nullptr ? c.debug : "(unset)");
    proc::ResetForTest();
    EnvSetting debug("QU_DEBUG", c.debug);
    // The start-up opens the console itself: let it write into a file.
    EnvSetting console("QU_CONSOLE", "screen.txt");
    ASSERT_EQ(EndOf(KitStartup), std::nullopt);
    // Output still held by the console would be missing from the file read next.
    console::Flush();
    EXPECT_EQ(TempDir::Read("screen.txt"), c.screen);
    console::ResetConsoleForTest(-1);
    EXPECT_EQ(Session.DebugLogOn, c.on);
    EXPECT_EQ(proc::GetExitProcedure(), &KitShutdown);
    EXPECT_TRUE(Session.ShareInstalled);
    EXPECT_EQ(dos::SharingRetriesForTest(), 8);
    EXPECT_EQ(Session.VideoSegment, 0xB800);
    EXPECT_EQ(Session.SemaphorePath, "");
    // The banner is local only: nothing of it is in the debug log.
    EXPECT_FALSE(std::filesystem::exists("QU_Debug.Log"));
  }
}

// The exit hook is a plain function pointer and can capture nothing, so it reaches the screen and
// its record through these globals.
std::vector<std::string> hook_screens;
LocalScreen* hook_screen = nullptr;
// Takes what is on the screen at the moment of the call, which proves that the colour reset was
// written before the hook ran.
void RecordingHook() { hook_screens.push_back(hook_screen->Take()); }

TEST_F(Startup, ShutdownResetsColoursThenCallsTheHook) {
  hook_screens.clear();
  {
    LocalScreen screen;
    hook_screen = &screen;
    int code = proc::RunProgram([] {
      SetDefaults();
      // Must follow SetDefaults, which would put the default hook back.
      Session.ExitHook = RecordingHook;
      proc::EndProcess(1);
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(hook_screens, std::vector<std::string>{"\x1B[0m"});
    // The screen dies at the end of this block; the pointer must not outlive it.
    hook_screen = nullptr;
  }
  {
    // Before the application installs its hook the default one runs.
    LocalScreen screen;
    int code = proc::RunProgram([] {
      SetDefaults();
      proc::EndProcess(3);
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(screen.Take(), "\x1B[0m");
    // Still the one entry of the first run: SetDefaults replaced the recording hook.
    EXPECT_EQ(hook_screens.size(), 1u);
  }
}

// RA wins over QUICK, even when QUICK names no directory, and an empty RA counts as unset. The
// result keeps the letter case of the variable and ends in one backslash.
TEST_F(Startup, BbsDirectoryFromTheEnvironment) {
  dos::ResetSettingProblemsForTest();
  std::filesystem::create_directory("RA");
  std::filesystem::create_directory("quick");
  const struct {
    const char* ra;
    const char* quick;
    const char* directory;
  } cases[] = {
      {"RA", "nowhere", "RA\\"},
      {"ra\\", nullptr, "ra\\"},
      {nullptr, "QUICK", "QUICK\\"},
      {"", "quick", "quick\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    EnvSetting ra("RA", c.ra);
    EnvSetting quick("QUICK", c.quick);
    Session.IsRa10x = true;
    Session.MultiNodeOn = true;
    std::optional<Text45> result;
    try {
      result = BbsDirectory();
    } catch (const proc::ProcessEnd& end) {
      FAIL() << "ended with " << end.code;
    }
    EXPECT_EQ(*result, c.directory);
    EXPECT_TRUE(Session.IsRa10x);
    EXPECT_TRUE(Session.MultiNodeOn);
  }
  // A directory that can be entered is no problem of its setting.
  EXPECT_TRUE(dos::TakeSettingProblems().empty());

  EnvSetting ra("RA", "nowhere");
  EXPECT_EQ(EndOf([] { BbsDirectory(); }), 6);
  const std::vector<dos::SettingProblem> problems = dos::TakeSettingProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(dos::ProblemLine(problems[0]),
            "Setting RA=nowhere: No such file or directory; the door ends with exit code 6");
}

TEST_F(Startup, BbsDirectoryWarnsOnceWithoutTheEnvironment) {
  FakeClock clock(1992, 3, 14, 14, 2, 11);
  clock.Install();
  const struct {
    bool ra10x;
    bool qbbs;
    const char* names;
  } cases[] = {
      {true, false, "RA "},
      {false, true, "QUICK "},
      {true, true, "QUICK RA "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    LocalScreen screen;
    Session.IsRa10x = c.ra10x;
    Session.IsQbbs275 = c.qbbs;
    Session.MultiNodeOn = true;
    const std::int64_t start = clock.SteadyMs();
    EXPECT_EQ(BbsDirectory(), ".\\");
    EXPECT_EQ(screen.Take(), std::string("\xFE WARNING!  Environment Variable ") + c.names +
                                 "is not set.\r\n\xFE Multi-Node FUNCTIONs have been disabled!\r\n");
    // The pause after the warning passes on the fake clock, so the test can measure it exactly.
    EXPECT_EQ(clock.SteadyMs() - start, 2000);
    EXPECT_FALSE(Session.IsRa10x);
    EXPECT_FALSE(Session.IsQbbs275);
    EXPECT_FALSE(Session.MultiNodeOn);

    // Said once: the flags are clear now.
    EXPECT_EQ(BbsDirectory(), ".\\");
    EXPECT_EQ(screen.Take(), "");
    EXPECT_EQ(clock.SteadyMs() - start, 2000);
  }
}

TEST_F(Startup, DebugLogLines) {
  FakeClock clock(1992, 3, 14, 14, 2, 11);
  clock.Install();

  Session.DebugLogOn = false;
  DebugLog("Reading Dorinfo");
  EXPECT_FALSE(std::filesystem::exists("QU_Debug.Log"));

  Session.DebugLogOn = true;
  DebugLog("Reading Dorinfo");
  // 61 seconds take the stamp from 14:02:11 to 14:03:12.
  clock.Advance(61000);
  DebugLog(std::string(300, 'x'));
  const std::string first = "03-14-92  14:02:11   Reading Dorinfo\r\n";
  // A line is cut at 255 characters before CR LF. The stamp and its spaces take 8 + 2 + 8 + 3 =
  // 21, so 234 of the 300 x remain.
  const std::string second = "03-14-92  14:03:12   " + std::string(255 - 21, 'x') + "\r\n";
  EXPECT_EQ(TempDir::Read("QU_Debug.Log"), first + second);

  // Appending cuts the file at its end-of-file mark first.
  clock.Set(1992, 3, 14, 14, 2, 11);
  TempDir::Write("QU_Debug.Log", first + "\x1A");
  DebugLog("Reading Dorinfo");
  EXPECT_EQ(TempDir::Read("QU_Debug.Log"), first + first);
}

// A link, a FIFO or a directory as the debug log is never written and never
// stops the door: the log goes off, and the door log says why. (It used to
// end the door with a run-time error, before the check.)
TEST_F(Startup, ADebugLogThatIsNoFileIsLeftAlone) {
  TempDir::Write("victim", "precious");
  for (const int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    // Switched on again for each kind, since the one before turned it off.
    Session.DebugLogOn = true;
    const int made = kind == 0   ? ::symlink("victim", "QU_Debug.Log")
                     : kind == 1 ? ::mkfifo("QU_Debug.Log", 0600)
                                 : ::mkdir("QU_Debug.Log", 0700);
    ASSERT_EQ(made, 0);
    EXPECT_EQ(EndOf([] { DebugLog("Reading Dorinfo"); }), std::nullopt);
    EXPECT_FALSE(Session.DebugLogOn);
    // Removes the link itself, not its target, and frees the name for the next kind.
    std::filesystem::remove("QU_Debug.Log");
  }
  EXPECT_EQ(TempDir::Read("victim"), "precious");
}

// A regular file that refuses the write is treated differently from a link, FIFO or directory: the
// process ends with run-time error 5.
TEST_F(Startup, UnwritableDebugLogEndsTheProcess) {
  Session.DebugLogOn = true;
  TempDir::Write("QU_Debug.Log", "");
  chmod("QU_Debug.Log", 0444);
  EXPECT_EQ(EndOf([] { DebugLog("Reading Dorinfo"); }), 5);
  EXPECT_TRUE(proc::ErrorAddr().has_value());
  EXPECT_EQ(TempDir::Read("QU_Debug.Log"), "");
}

}  // namespace
