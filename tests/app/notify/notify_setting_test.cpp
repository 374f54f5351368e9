// MIRABEX_NOTIFY and MIRABEX_NOTIFY_ALL: the targets a value names, and the
// door-log line for each one that names none.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/door_settings.h"
#include "app/notify/notify_setting.h"
#include "platform/dos/settings.h"
#include "platform/dos/settings_testing.h"

namespace {

// Feeds target strings to ParseNotifyTarget and the two environment settings to
// NotifySettingsFromEnvironment, and compares the fields and problem texts that come out. The
// parse tests are plain tables that share nothing. The environment tests share the process's
// variables and its list of setting problems, so they run in a fixture that clears both
// afterwards. They set the variables, read the settings, and then look at the problems.
struct TargetCase {
  const char* Text;
  NotifyKind Kind;
  const char* Place;
  // 0 means the value names no user number; it cannot be mistaken for a given one, since the
  // parser refuses ":0".
  unsigned User;
  const char* Login;
};

TEST(NotifySetting, EachKindWithAndWithoutItsRecipient) {
  // A drive's colon is not a recipient's: "synchronet:C:\SBBS\DATA:12" gives the place
  // C:\SBBS\DATA and user 12, and without ":12" the place is the same with user 0. A command keeps
  // all that follows its first colon, so "TELL:X" stays whole.
  const TargetCase cases[] = {
      {"synchronet:/sbbs/data/", NotifyKind::Synchronet, "/sbbs/data/", 0, ""},
      {"synchronet:/sbbs/data:2", NotifyKind::Synchronet, "/sbbs/data", 2, ""},
      {"SYNCHRONET:C:\\SBBS\\DATA", NotifyKind::Synchronet, "C:\\SBBS\\DATA", 0, ""},
      {"synchronet:C:\\SBBS\\DATA:12", NotifyKind::Synchronet, "C:\\SBBS\\DATA", 12, ""},
      {"envy:/srv/envy/data", NotifyKind::Envy, "/srv/envy/data", 0, ""},
      {"envy:/srv/envy/data:Roy Batty", NotifyKind::Envy, "/srv/envy/data", 0, "Roy Batty"},
      {"envy:data", NotifyKind::Envy, "data", 0, ""},
      {"envy:C:", NotifyKind::Envy, "C:", 0, ""},
      {"wwiv:/srv/wwiv/gfiles", NotifyKind::Wwiv, "/srv/wwiv/gfiles", 0, ""},
      {"WWIV:C:\\WWIV\\GFILES", NotifyKind::Wwiv, "C:\\WWIV\\GFILES", 0, ""},
      {"command:/srv/doors/mirabex/tell.sh", NotifyKind::Command, "/srv/doors/mirabex/tell.sh", 0, ""},
      {"command:C:\\DOORS\\TELL:X", NotifyKind::Command, "C:\\DOORS\\TELL:X", 0, ""},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Fresh for each case, so that nothing left by an earlier parse can satisfy the checks.
    NotifyTarget target;
    std::string reason;
    ASSERT_TRUE(ParseNotifyTarget(c.Text, target, reason)) << reason;
    EXPECT_EQ(target.Kind, c.Kind);
    EXPECT_EQ(target.Place, c.Place);
    EXPECT_EQ(target.UserNumber, c.User);
    EXPECT_EQ(target.Login, c.Login);
    // Text keeps the value as it was written, capitals included, though the kind is matched in
    // either case.
    EXPECT_EQ(target.Text, c.Text);
  }
}

TEST(NotifySetting, AValueThatNamesNoTargetSaysWhy) {
  // What follows the directory must be a number in range: 0, x1 and the seven digits of 1234567
  // are refused with one reason, not taken as part of the path.
  const std::pair<const char*, const char*> cases[] = {
      {"synchronet", "is not KIND:PLACE"},
      {"pcboard:/bbs", "unknown kind \"pcboard\""},
      {"wwiv:", "no gfiles directory"},
      {"synchronet:", "no data directory"},
      {"synchronet:/sbbs/data:0", "a number from 1"},
      {"synchronet:/sbbs/data:x1", "a number from 1"},
      {"synchronet:/sbbs/data:1234567", "a number from 1"},
      {"command:", "no program"},
  };
  for (const auto& [text, why] : cases) {
    SCOPED_TRACE(text);
    NotifyTarget target;
    std::string reason;
    EXPECT_FALSE(ParseNotifyTarget(text, target, reason));
    EXPECT_NE(reason.find(why), std::string::npos) << reason;
  }
}

class NotifySettings : public ::testing::Test {
 protected:
  void SetUp() override { dos::ResetSettingProblemsForTest(); }
  void TearDown() override {
    unsetenv(NotifySetting);
    unsetenv(NotifyAllSetting);
    dos::ResetSettingProblemsForTest();
  }
};

TEST_F(NotifySettings, UnsetSendsNothingAndSaysNothing) {
  // SetUp clears only the problems, so a value set in the shell that runs the tests has to be
  // removed here.
  unsetenv(NotifySetting);
  unsetenv(NotifyAllSetting);
  const auto settings = NotifySettingsFromEnvironment();
  EXPECT_TRUE(settings.Targets.empty());
  EXPECT_FALSE(settings.EveryRun);
  EXPECT_TRUE(dos::TakeSettingProblems().empty());
}

TEST_F(NotifySettings, ABadTargetIsOneLineNamingTheSettingAndTheOthersStay) {
  // Four pieces between the semicolons: the empty one is passed over in silence, bogus:x is
  // dropped with a complaint, and the two good ones keep their order.
  setenv(NotifySetting, "synchronet:/sbbs/data/;;bogus:x;command:/bin/tell", 1);
  setenv(NotifyAllSetting, "on", 1);
  const auto settings = NotifySettingsFromEnvironment();
  ASSERT_EQ(settings.Targets.size(), 2u);
  EXPECT_EQ(settings.Targets[0].Kind, NotifyKind::Synchronet);
  EXPECT_EQ(settings.Targets[1].Kind, NotifyKind::Command);
  EXPECT_TRUE(settings.EveryRun);
  // The start-up named it.
  RegisterDoorSettings();
  EXPECT_EQ(dos::SettingValueProblem(NotifySetting, "synchronet:/sbbs/data/;;bogus:x;command:/bin/tell"),
            "\"bogus:x\": unknown kind \"bogus\" (kinds: synchronet, envy, wwiv, command); that target is left out");
  // The value is handed in directly, not through the environment. Two bad targets are joined by a
  // comma and turn the ending into the plural.
  EXPECT_EQ(
      dos::SettingValueProblem(NotifySetting, "bogus:x;envy:"),
      "\"bogus:x\": unknown kind \"bogus\" (kinds: synchronet, envy, wwiv, command), \"envy:\": no data directory "
      "after \"envy:\"; those targets are left out");
}

TEST_F(NotifySettings, EveryRunIsOnOrOffAndAnythingElseIsSaid) {
  for (const char* value : {"OFF", "off", ""}) {
    setenv(NotifyAllSetting, value, 1);
    EXPECT_FALSE(NotifySettingsFromEnvironment().EveryRun);
  }
  // Looked at once after the loop, so a complaint about any of the three values, the empty one
  // included, would show here.
  EXPECT_TRUE(dos::TakeSettingProblems().empty());
  setenv(NotifyAllSetting, "yes", 1);
  EXPECT_FALSE(NotifySettingsFromEnvironment().EveryRun);
  RegisterDoorSettings();
  EXPECT_EQ(dos::SettingValueProblem(NotifyAllSetting, "yes"), "neither ON nor OFF; read as OFF");
}

}  // namespace
