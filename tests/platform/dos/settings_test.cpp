// The settings service: NAME=VALUE arguments into the environment, the
// problems found with settings' values.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos/settings.h"
#include "platform/dos/settings_testing.h"
#include "tests/support/temp_dir.h"

namespace {

// The environment and the list of problems belong to the whole process, so each test starts and
// ends by unsetting the names in Names. A test in this fixture that sets a further variable has to
// add it there, or the value stays for the tests that run after it.
class Settings : public ::testing::Test {
 protected:
  // A problem once reported stays suppressed even after it is taken, so without the reset a test
  // could miss a problem that an earlier one had already reported.
  void SetUp() override {
    dos::ResetSettingProblemsForTest();
    for (const char* name : Names) unsetenv(name);
  }
  void TearDown() override {
    for (const char* name : Names) unsetenv(name);
  }
  // Builds an argv as main gets it: the list is taken by value so that data() gives writable text,
  // and the pointers hold until the call returns. The closing null is not counted in the size. The
  // 2 is the index of the first argument to apply, after the program's name and the node number.
  static void Apply(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    dos::ApplySettingArguments(static_cast<int>(arguments.size()), argv.data(), 2);
  }
  // The marker keeps a variable that is absent apart from one set to nothing, which gives "".
  static std::string Value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "(unset)";
  }
  static constexpr const char* Names[] = {"QU_DROPFILE", "QU_COM1",         "QU_EMPTY_TEST",
                                          "QU_VIDEO",    "lower_case_test", "QU_NOT_A_SETTING_TEST"};
};

TEST_F(Settings, ArgumentsAfterTheNodeGoIntoTheEnvironmentAndWin) {
  // Set beforehand to show that an argument replaces a value the environment already has.
  setenv("QU_COM1", "stdio", 1);
  // The name ends at the first equals sign, so lower_case_test gets "a=b"; an argument with
  // nothing after the sign sets an empty value and does not unset the name.
  Apply(
      {"mirabex", "1", "QU_DROPFILE=drop/node1/DORINFO1.DEF", "QU_COM1=fd:3", "QU_EMPTY_TEST=", "lower_case_test=a=b"});
  EXPECT_EQ(Value("QU_DROPFILE"), "drop/node1/DORINFO1.DEF");
  EXPECT_EQ(Value("QU_COM1"), "fd:3");
  EXPECT_EQ(Value("QU_EMPTY_TEST"), "");
  EXPECT_EQ(Value("lower_case_test"), "a=b");
  EXPECT_TRUE(dos::TakeSettingProblems().empty());
}

TEST_F(Settings, OtherArgumentsStayIgnored) {
  // None of these is a setting: "plain" and "--help" have no equals sign, "=value" has no name,
  // "A-B" holds a hyphen and "9X" begins with a digit. They are passed over without a report.
  Apply({"mirabex", "1", "plain", "=value", "A-B=c", "9X=1", "--help"});
  EXPECT_EQ(Value("A-B"), "(unset)");
  EXPECT_EQ(Value("9X"), "(unset)");
  EXPECT_TRUE(dos::TakeSettingProblems().empty());
}

TEST_F(Settings, ASettingInTheNodeNumbersPlaceIsReportedAndNotApplied) {
  // QU_VIDEO stands at index 1, where the node number belongs, so it is only reported; QU_COM1 at
  // index 2 is applied as usual.
  Apply({"mirabex", "QU_VIDEO=MONO", "QU_COM1=none"});
  EXPECT_EQ(Value("QU_VIDEO"), "(unset)");
  EXPECT_EQ(Value("QU_COM1"), "none");
  const auto problems = dos::TakeSettingProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].name, "QU_VIDEO");
  EXPECT_EQ(problems[0].value, "MONO");
}

TEST_F(Settings, EachProblemIsKeptOnceAndTakenInOrder) {
  dos::ReportSettingProblem("QU_COM1", "/dev/x", "gone");
  dos::ReportSettingProblem("QU_VIDEO", "FOO", "unknown");
  // Same name, value and reason as the first report, so it is dropped, and the first keeps its
  // place ahead of QU_VIDEO.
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
  // The quotes make the trailing blank visible; a blank inside a value, as in the path below,
  // needs none.
  EXPECT_EQ(dos::ProblemLine({"OUTBUFF", "ON ", "why"}), "Setting OUTBUFF=\"ON \": why");
  EXPECT_EQ(dos::ProblemLine({"QU_DRIVE_C", "/srv/my bbs", "why"}), "Setting QU_DRIVE_C=/srv/my bbs: why");
}

// Rows of a layer, as a layer registers its own.
std::string CheckNumber(std::string_view, std::string_view value) {
  // An empty result means the value is accepted. An empty value passes too, as it holds no
  // character outside the digits.
  if (value.find_first_not_of("0123456789") == std::string_view::npos) return std::string();
  return "not a number; 0 is taken";
}

// Three shapes of row: one with a fallback and a check, one that stands for a family of names, and
// one with neither. Each character of last ends one name, so "12" gives QU_PORT_TEST1 and
// QU_PORT_TEST2, but not the bare QU_PORT_TEST.
constexpr dos::SettingRow TestRows[] = {
    {.name = "QU_NUMBER_TEST", .layer = dos::SettingLayer::Platform, .fallback = "7", .check = CheckNumber},
    {.name = "QU_PORT_TEST", .last = "12", .layer = dos::SettingLayer::Kit},
    {.name = "QU_WORD_TEST", .layer = dos::SettingLayer::Door},
};

class SettingsTable : public Settings {
 protected:
  void SetUp() override {
    Settings::SetUp();
    dos::RegisterSettings(TestRows);
    for (const char* name : TableNames) unsetenv(name);
  }
  void TearDown() override {
    for (const char* name : TableNames) unsetenv(name);
    // Values kept by a load no longer follow the environment, so unsetting the variables alone
    // would not clear them.
    dos::ResetSettingsForTest();
    Settings::TearDown();
  }
  // Taking the problems empties the list, so a second call gives only what was reported since the
  // first.
  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const dos::SettingProblem& problem : dos::TakeSettingProblems()) lines.push_back(dos::ProblemLine(problem));
    return lines;
  }
  static constexpr const char* TableNames[] = {"QU_NUMBER_TEST", "QU_PORT_TEST1", "QU_PORT_TEST2", "QU_WORD_TEST",
                                               "QU_NOT_A_SETTING_TEST"};
  TempDir dir_;
};

TEST_F(SettingsTable, OnlyQuNamesNoRowHoldsAreReported) {
  for (const char* known : {"QU_NUMBER_TEST", "QU_PORT_TEST1", "QU_PORT_TEST2", "QU_WORD_TEST"}) {
    EXPECT_TRUE(dos::IsKnownSetting(known)) << known;
  }
  // Near misses: a number past the last, the stem without its number, one letter too many and one
  // too few. A name has to match whole.
  for (const char* unknown : {"QU_PORT_TEST3", "QU_PORT_TEST", "QU_NUMBER_TESTS", "QU_WORD_TES"}) {
    EXPECT_FALSE(dos::IsKnownSetting(unknown)) << unknown;
  }
  EXPECT_EQ(dos::RowNames(*dos::FindSetting("QU_PORT_TEST2")), "QU_PORT_TEST1 .. QU_PORT_TEST2");
  setenv("QU_NOT_A_SETTING_TEST", "x", 1);
  // A name that a row holds, set as well to show that it adds no line.
  setenv("QU_WORD_TEST", "none", 1);
  dos::CheckSettingNames();
  EXPECT_EQ(Lines(), std::vector<std::string>{"Setting QU_NOT_A_SETTING_TEST=x: not a setting of the door; nothing "
                                              "reads it"});
}

TEST_F(SettingsTable, EachValueIsReadOnceAndCheckedAtTheLoad) {
  // Fails CheckNumber, which brings a report at the load but does not discard the value: "twelve"
  // is still what the reads below give.
  setenv("QU_NUMBER_TEST", "twelve", 1);
  setenv("QU_PORT_TEST2", "", 1);
  dos::LoadSettings("mirabex.ini");
  EXPECT_EQ(Lines(), std::vector<std::string>{"Setting QU_NUMBER_TEST=twelve: not a number; 0 is taken"});
  setenv("QU_NUMBER_TEST", "5", 1);
  setenv("QU_WORD_TEST", "late", 1);
  EXPECT_EQ(dos::SettingValue("QU_NUMBER_TEST"), "twelve") << "read once, at the load";
  EXPECT_EQ(dos::SettingValue("QU_WORD_TEST"), "");
  // A name no row holds is the environment's still.
  setenv("QU_NOT_A_SETTING_TEST", "late", 1);
  EXPECT_EQ(dos::SettingValue("QU_NOT_A_SETTING_TEST"), "late");
  EXPECT_TRUE(dos::SettingIsSet("QU_PORT_TEST2"));
  EXPECT_FALSE(dos::SettingIsSet("QU_PORT_TEST1"));
  // The fallback "7" stands in for a missing value, not for one that failed its check.
  EXPECT_EQ(dos::SettingOrFallback("QU_NUMBER_TEST"), "twelve");
  EXPECT_EQ(dos::SettingSource("QU_NUMBER_TEST"), "the environment");
  dos::ResetSettingsForTest();
  unsetenv("QU_NUMBER_TEST");
  dos::LoadSettings("");
  EXPECT_EQ(dos::SettingOrFallback("QU_NUMBER_TEST"), "7");
  EXPECT_EQ(dos::SettingSource("QU_NUMBER_TEST"), "");
}

TEST_F(SettingsTable, TheFileStandsBelowTheEnvironmentAndItsBadLinesAreNamed) {
  TempDir::Write("mirabex.ini",
                 "# the door's settings\r\n"
                 "\r\n"
                 "QU_NUMBER_TEST = 42\r\n"
                 "QU_WORD_TEST=from the file\r\n"
                 "QU_PORT_TEST1=fd:3\n"
                 "just words\r\n"
                 "QU_NO_SUCH_TEST=1\r\n"
                 "   # an indented comment\r\n"
                 "=x\r\n");
  setenv("QU_WORD_TEST", "from the environment", 1);
  dos::LoadSettings("mirabex.ini");
  EXPECT_EQ(dos::SettingValue("QU_NUMBER_TEST"), "42");
  EXPECT_EQ(dos::SettingSource("QU_NUMBER_TEST"), "mirabex.ini line 3");
  EXPECT_EQ(dos::SettingValue("QU_WORD_TEST"), "from the environment");
  EXPECT_EQ(dos::SettingValue("QU_PORT_TEST1"), "fd:3");
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "File mirabex.ini line 6: \"just words\" is no NAME=VALUE setting; the line is left out",
                         "File mirabex.ini line 7: QU_NO_SUCH_TEST is no setting of the door; the line is left out",
                         "File mirabex.ini line 9: \"=x\" is no NAME=VALUE setting; the line is left out",
                     }));
}

TEST_F(SettingsTable, AFileThatCannotBeReadIsNamedAndTheRestIsRead) {
  setenv("QU_WORD_TEST", "set", 1);
  // A FIFO in its place: refused at once, never waited on.
  ASSERT_EQ(mkfifo("mirabex.ini", 0600), 0);
  dos::LoadSettings("mirabex.ini");
  EXPECT_EQ(dos::SettingValue("QU_WORD_TEST"), "set");
  EXPECT_EQ(Lines(), std::vector<std::string>{"File mirabex.ini: not a regular file; its settings are not read"});
  std::filesystem::remove("mirabex.ini");
  std::filesystem::create_directory("mirabex.ini");
  dos::LoadSettings("mirabex.ini");
  // Kept in a variable because the checks below look at it several times, and taking the problems
  // again would find none.
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("File mirabex.ini: ")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("; its settings are not read")) << lines[0];
  // None at all is no problem.
  std::filesystem::remove("mirabex.ini");
  dos::LoadSettings("mirabex.ini");
  EXPECT_TRUE(Lines().empty());
}

}  // namespace
