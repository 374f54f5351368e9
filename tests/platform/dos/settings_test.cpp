// The settings service: NAME=VALUE arguments into the environment, the
// problems found with settings' values.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos/settings.h"
#include "platform/dos/settings_testing.h"

namespace {

// The environment and the list of reported problems belong to the process, not to a test object,
// so both are cleared before each test and the names are unset again afterwards. A test that sets
// another variable must add it to Names, or the value leaks into later tests.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::ResetSettingProblemsForTest();
    for (const char* name : Names) unsetenv(name);
  }
  void TearDown() override {
    for (const char* name : Names) unsetenv(name);
  }
  // The arguments are taken by value because argv needs pointers to writable characters; the
  // strings live until the call returns. The closing null is not counted in argc, as in main. The
  // last argument, 2, is the index of the first argument that may be applied: 0 is the program and
  // 1 the node number.
  static void Apply(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    dos::ApplySettingArguments(static_cast<int>(arguments.size()), argv.data(), 2);
  }
  // The marker "(unset)" keeps a missing variable apart from one set to an empty value.
  static std::string Value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "(unset)";
  }
  static constexpr const char* Names[] = {"QU_DROPFILE", "QU_COM1",         "QU_EMPTY_TEST",
                                          "QU_VIDEO",    "lower_case_test", "QU_NOT_A_SETTING_TEST"};
};

// The name ends at the first equals sign, so lower_case_test=a=b gives the value a=b. QU_COM1 is
// set beforehand to show that the argument replaces it.
TEST_F(Settings, ArgumentsAfterTheNodeGoIntoTheEnvironmentAndWin) {
  setenv("QU_COM1", "stdio", 1);
  Apply(
      {"mirabex", "1", "QU_DROPFILE=drop/node1/DORINFO1.DEF", "QU_COM1=fd:3", "QU_EMPTY_TEST=", "lower_case_test=a=b"});
  EXPECT_EQ(Value("QU_DROPFILE"), "drop/node1/DORINFO1.DEF");
  EXPECT_EQ(Value("QU_COM1"), "fd:3");
  EXPECT_EQ(Value("QU_EMPTY_TEST"), "");
  EXPECT_EQ(Value("lower_case_test"), "a=b");
  EXPECT_TRUE(dos::TakeSettingProblems().empty());
}

TEST_F(Settings, OtherArgumentsStayIgnored) {
  // In turn: no equals sign, an empty name, a hyphen in the name, a leading digit, and an option
  // without a value. None of them counts as a problem either.
  Apply({"mirabex", "1", "plain", "=value", "A-B=c", "9X=1", "--help"});
  EXPECT_EQ(Value("A-B"), "(unset)");
  EXPECT_EQ(Value("9X"), "(unset)");
  EXPECT_TRUE(dos::TakeSettingProblems().empty());
}

TEST_F(Settings, ASettingInTheNodeNumbersPlaceIsReportedAndNotApplied) {
  Apply({"mirabex", "QU_VIDEO=MONO", "QU_COM1=none"});
  EXPECT_EQ(Value("QU_VIDEO"), "(unset)");
  EXPECT_EQ(Value("QU_COM1"), "none");
  const auto problems = dos::TakeSettingProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].name, "QU_VIDEO");
  EXPECT_EQ(problems[0].value, "MONO");
}

// Three reports give two problems, in the order of their first report. Taking empties the list but
// not the memory of what was reported.
TEST_F(Settings, EachProblemIsKeptOnceAndTakenInOrder) {
  dos::ReportSettingProblem("QU_COM1", "/dev/x", "gone");
  dos::ReportSettingProblem("QU_VIDEO", "FOO", "unknown");
  dos::ReportSettingProblem("QU_COM1", "/dev/x", "gone");
  auto problems = dos::TakeSettingProblems();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(dos::ProblemLine(problems[0]), "Setting QU_COM1=/dev/x: gone");
  EXPECT_EQ(dos::ProblemLine(problems[1]), "Setting QU_VIDEO=FOO: unknown");
  // Taken once: a later report of the same problem is not repeated.
  dos::ReportSettingProblem("QU_VIDEO", "FOO", "unknown");
  EXPECT_TRUE(dos::TakeSettingProblems().empty());
}

TEST_F(Settings, ValuesThatAreEmptyOrHaveOuterBlanksAreQuoted) {
  EXPECT_EQ(dos::ProblemLine({"QU_CONSOLE", "", "why"}), "Setting QU_CONSOLE=\"\": why");
  EXPECT_EQ(dos::ProblemLine({"OUTBUFF", "ON ", "why"}), "Setting OUTBUFF=\"ON \": why");
  // A blank inside the value needs no quotes, since its ends can still be seen.
  EXPECT_EQ(dos::ProblemLine({"QU_DRIVE_C", "/srv/my bbs", "why"}), "Setting QU_DRIVE_C=/srv/my bbs: why");
}

// The names next to the known ones must fail: a port number too high or missing, a drive without
// its letter, and a known name with one more letter.
TEST_F(Settings, OnlyQuNamesTheDoorDoesNotReadAreReported) {
  for (const char* known : {"QU_COM1", "QU_COM4", "QU_DRIVE_C", "QU_DROPDIR", "QU_DROPFILE", "QU_LOG", "OUTBUFF",
                            "RASEM", "MIRABEX_USERS"}) {
    EXPECT_TRUE(dos::IsKnownSetting(known)) << known;
  }
  for (const char* unknown : {"QU_COM5", "QU_COM", "QU_DRIVE_", "QU_DROPDIRS", "QU_DEBUGG"}) {
    EXPECT_FALSE(dos::IsKnownSetting(unknown)) << unknown;
  }
  setenv("QU_NOT_A_SETTING_TEST", "x", 1);
  setenv("QU_COM1", "none", 1);
  dos::CheckSettingNames();
  const auto problems = dos::TakeSettingProblems();
  // CheckSettingNames looks through the real environment, so this count also requires that the
  // test run starts without another unknown QU_ name.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].name, "QU_NOT_A_SETTING_TEST");
}

}  // namespace
