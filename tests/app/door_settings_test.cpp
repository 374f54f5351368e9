// The table of settings as the door registers it: every row with a good
// value, a bad one named at start-up (where a value can be bad before it is
// used) and its default; the usage text and the README name exactly the
// table's settings.
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/door_settings.h"
#include "app/usage.h"
#include "platform/dos/paths.h"
#include "platform/dos/settings.h"
#include "platform/dos/settings_testing.h"
#include "tests/support/temp_dir.h"

namespace {

// Good has to pass the setting's own check, and Bad, where given, has to yield exactly one problem
// when the settings are loaded.
struct Sample {
  const char* Name;  // one name of the row (of a family: one of its names)
  const char* Good;
  const char* Bad;  // nullptr: any value is taken at start-up (checked where it is used)
};

// One sample per row of the table.
const Sample Samples[] = {
    {"QU_DRIVE_D", "/", "/no-such-drive"},
    {"QU_DESQVIEW", "ON", "yes"},
    {"QU_COM2", "fd:3,telnet", "fd:3,fast"},
    {"QU_CALLER_CHARSET", "utf8", "latin1"},
    {"QU_CONSOLE", "none", nullptr},
    {"QU_SCREEN", "screen.txt", nullptr},
    {"QU_VIDEO", "MONO", "HERCULES"},
    {"QU_DROPDIR", "node1", nullptr},
    {"QU_DROPFILE", "node1/DOOR32.SYS", nullptr},
    {"SBBSNODE", "/sbbs/node1/", nullptr},
    {"QU_DEBUG", "on", "yes"},
    {"OUTBUFF", "OFF", "ON "},
    {"QU_MINUTES", "30", "30m"},
    {"RASEM", "SEM", nullptr},
    {"RA", "C:\\RA", nullptr},
    {"QUICK", "C:\\QBBS", nullptr},
    {"QU_LOG", "none", nullptr},
    {"MIRABEX_USERS", "enigma:db/user.sqlite3", "wwwiv:data/user.lst"},
    {"MIRABEX_USER_NUMBER", "12", "twelve"},
    {"SBBSCTRL", "/sbbs/ctrl", nullptr},
    {"SBBSNNUM", "2", "two"},
    {"SBBSDATA", "/sbbs/data", nullptr},
    {"MIRABEX_BUSY", "check", "maybe"},
    {"MIRABEX_NOTIFY", "synchronet:/sbbs/data:1;command:/bin/tell", "mail:sysop"},
    {"MIRABEX_NOTIFY_ALL", "ON", "always"},
    {"MIRABEX_ENIGMA_DIR", "/srv/enigma-bbs", nullptr},
    {"MIRABEX_ENIGMA_AREA", "private_mail", nullptr},
    {"MIRABEX_ENIGMA_TO", "sam", nullptr},
    {"MIRABEX_CHECKS", "phone,ip", "bogus"},
    {"MIRABEX_CALLER_SEES", "numbers", "everything"},
    {"MIRABEX_CHARSET", "utf8", "latin1"},
};

class DoorSettingsTable : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDoorSettings();
    dos::ResetSettingProblemsForTest();
    // Variables set in the shell that runs the tests, such as RA or SBBSCTRL, would otherwise be
    // read as the door's settings.
    for (const Sample& sample : Samples) unsetenv(sample.Name);
  }
  void TearDown() override {
    for (const Sample& sample : Samples) unsetenv(sample.Name);
    dos::ResetSettingsForTest();
    dos::ResetSettingProblemsForTest();
    // Comes after the variables are cleared, so the map is not built again from a QU_DRIVE_D that
    // a test has set.
    dos::ReloadDriveMap();
  }
  TempDir dir_;
};

TEST_F(DoorSettingsTable, EveryRowHasASampleAndEverySampleARow) {
  // Rows are told apart by their address, so two names of one family count as the same row. The
  // first loop finds samples without a row or with a shared one, the second finds rows without a
  // sample; a new setting therefore needs an entry in Samples.
  std::set<const dos::SettingRow*> sampled;
  for (const Sample& sample : Samples) {
    const dos::SettingRow* row = dos::FindSetting(sample.Name);
    ASSERT_NE(row, nullptr) << sample.Name;
    EXPECT_TRUE(sampled.insert(row).second) << sample.Name << ": a second sample of one row";
  }
  for (const dos::SettingRow& row : dos::SettingRows()) {
    EXPECT_TRUE(sampled.contains(&row)) << dos::RowNames(row) << " has no sample here";
    EXPECT_FALSE(row.words.empty()) << dos::RowNames(row);
  }
}

TEST_F(DoorSettingsTable, AGoodValueAndTheDefaultAreTakenWithoutAWord) {
  for (const Sample& sample : Samples) {
    SCOPED_TRACE(sample.Name);
    const dos::SettingRow& row = *dos::FindSetting(sample.Name);
    EXPECT_EQ(dos::SettingValueProblem(sample.Name, sample.Good), "");
    // The default must pass the row's own check too, or a user who writes it out in full would be
    // told it is wrong.
    EXPECT_EQ(dos::SettingValueProblem(sample.Name, row.fallback), "");
  }
  // Unset, each is its default.
  dos::LoadSettings("");
  EXPECT_TRUE(dos::TakeSettingProblems().empty());
  for (const Sample& sample : Samples) {
    const dos::SettingRow& row = *dos::FindSetting(sample.Name);
    // The default shows only through SettingOrFallback; SettingValue stays empty for a variable
    // that is not set.
    EXPECT_EQ(dos::SettingOrFallback(sample.Name), row.fallback) << sample.Name;
    EXPECT_EQ(dos::SettingValue(sample.Name), "") << sample.Name;
  }
}

TEST_F(DoorSettingsTable, EveryBadValueIsOneLineAtStartUp) {
  std::vector<std::string> expected;
  for (const Sample& sample : Samples) {
    if (sample.Bad == nullptr) continue;
    setenv(sample.Name, sample.Bad, 1);
    expected.push_back(sample.Name);
  }
  dos::LoadSettings("");
  std::vector<std::string> named;
  for (const dos::SettingProblem& problem : dos::TakeSettingProblems()) {
    SCOPED_TRACE(dos::ProblemLine(problem));
    EXPECT_EQ(problem.value, dos::SettingValue(problem.name.c_str()));
    EXPECT_FALSE(problem.reason.empty());
    named.push_back(problem.name);
  }
  // Problems need not come in the order of the samples, so both lists are sorted. They are lists
  // and not sets so that a setting reported twice fails the test.
  std::sort(expected.begin(), expected.end());
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, expected);
}

// The names of a text's settings: each word that is a name of the table,
// and each of the table's own spellings of a family ("QU_COM1 .. QU_COM4").
std::set<std::string> RowsNamedIn(const std::string& text, std::set<std::string>& strangers) {
  std::set<std::string> rows;
  std::string word;
  // Ends the current word and files it under its row's full name, so QU_COM1 and QU_COM4 both give
  // the one family entry that AllRows holds. An unknown word counts as a stranger only if it
  // starts like a setting; the length test lets the bare word SBBS pass.
  auto take = [&] {
    if (word.empty()) return;
    const dos::SettingRow* row = dos::FindSetting(word);
    if (row != nullptr) {
      rows.insert(dos::RowNames(*row));
    } else if ((word.starts_with("QU_") || word.starts_with("MIRABEX_") || word.starts_with("SBBS")) &&
               word.size() > 4) {
      strangers.insert(word);
    }
    word.clear();
  };
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      word += c;
    } else {
      take();
    }
  }
  // A word that runs up to the end of the text has no character after it to close it.
  take();
  return rows;
}

std::set<std::string> AllRows() {
  std::set<std::string> rows;
  for (const dos::SettingRow& row : dos::SettingRows()) rows.insert(dos::RowNames(row));
  return rows;
}

TEST_F(DoorSettingsTable, TheUsageNamesExactlyTheTablesSettings) {
  const std::string usage = UsageText();
  const std::size_t start = usage.find("Settings");
  const std::size_t end = usage.find("Exit codes:");
  ASSERT_NE(start, std::string::npos);
  std::set<std::string> strangers;
  // Only this stretch is read, because a short name such as RA would count wherever it stood alone
  // in capitals.
  EXPECT_EQ(RowsNamedIn(usage.substr(start, end - start), strangers), AllRows());
  // The message is evaluated only when the check fails, so begin() is never dereferenced on an
  // empty set.
  EXPECT_TRUE(strangers.empty()) << *strangers.begin();
  for (const dos::SettingRow& row : dos::SettingRows()) {
    // Each row needs a line of its own, two blanks in; a mention in another setting's description
    // would satisfy the comparison above but not this.
    EXPECT_NE(usage.find("\n  " + dos::RowNames(row)), std::string::npos) << dos::RowNames(row);
  }
}

TEST_F(DoorSettingsTable, TheReadmesTableNamesExactlyTheTablesSettings) {
  const std::string readme = TempDir::Read(std::string(MIRABEX_SOURCE_DIR) + "/README.md");
  const std::size_t start = readme.find("| Variable | Meaning |");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = readme.find("\n\n", start);
  // The first column of each row.
  std::string names;
  std::size_t at = readme.find('\n', start);
  // `at` stands on the newline before the next row, and the table ends at the first blank line, so
  // the newline closing the last row equals `end` and stops the loop.
  while (at < end) {
    const std::size_t line_end = readme.find('\n', at + 1);
    const std::string line = readme.substr(at + 1, line_end - at - 1);
    // Only rows starting with a backquoted name are taken, which passes over the rule under the
    // heading. The cut at the next " | " keeps out settings that a meaning mentions, and the added
    // newline keeps the names of two rows from running together.
    if (line.starts_with("| `")) names += line.substr(0, line.find(" | ", 2)) + "\n";
    at = line_end;
  }
  std::set<std::string> strangers;
  EXPECT_EQ(RowsNamedIn(names, strangers), AllRows()) << names;
  EXPECT_TRUE(strangers.empty()) << *strangers.begin();
}

}  // namespace
