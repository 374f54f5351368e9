// The sysop's report: its first line, the run's lines after it, its control
// bytes, and the outcome of each kind of run.
#include <gtest/gtest.h>

#include <string>

#include "app/notify/report.h"
#include "app/notify/run_outcome.h"

namespace {

TEST(NotifyReport, TheFirstLineNamesUserNodeTimeAndOutcomeThenTheRunsLines) {
  ReportFacts facts;
  facts.UserName = "Roy Batty";
  facts.UserNumber = 7;
  facts.Node = "2";
  facts.Stamp = " at 14:02:11 on 03-14-92";
  facts.Outcome = RunOutcome{true, 3, "3 findings"};
  facts.Lines = {"", "Checked New User Roy Batty at 14:02:11 on 03-14-92",
                 "Roy Batty - Duplicate Phone Number New User#2 & User#7"};
  const NotifyReport report = MakeReport(facts);
  EXPECT_EQ(report.FirstLine, "Mirabex: new user Roy Batty (#7) on node 2 at 14:02:11 on 03-14-92: 3 findings");
  EXPECT_EQ(report.Text,
            "Mirabex: new user Roy Batty (#7) on node 2 at 14:02:11 on 03-14-92: 3 findings\r\n"
            "\r\n"
            "Checked New User Roy Batty at 14:02:11 on 03-14-92\r\n"
            "Roy Batty - Duplicate Phone Number New User#2 & User#7\r\n");
  EXPECT_EQ(report.UserNumber, "7");
  EXPECT_EQ(report.Findings, 3);
}

TEST(NotifyReport, ControlBytesFromAnySourceBecomeQuestionMarksAndCp437Stays) {
  ReportFacts facts;
  facts.UserName = "Ro\x1B]0;owned\x07y \x8E";  // a window-title sequence, and an umlaut
  facts.Node = "1";
  facts.Outcome = RunOutcome{false, 0, "not checked: the user base could not be read: disk\r\nforged line"};
  facts.Lines = {"line\rwith\nbreaks\x1A\x7F"};
  const NotifyReport report = MakeReport(facts);
  EXPECT_EQ(report.Text,
            "Mirabex: new user Ro?]0;owned?y \x8E on node 1: not checked: the user base could not be read: "
            "disk??forged line\r\nline?with?breaks??\r\n");
  EXPECT_EQ(report.UserName, "Ro?]0;owned?y \x8E");
  EXPECT_EQ(report.UserNumber, "");
}

struct OutcomeCase {
  const char* Name;
  RunFacts Facts;
  bool Checked;
  const char* Text;
};

TEST(RunOutcome, EachKindOfRunInWords) {
  const OutcomeCase cases[] = {
      {"clean", {.ChecksDone = true, .CheckBegan = true, .NewUserFound = true}, true, "no findings"},
      {"one", {.ChecksDone = true, .CheckBegan = true, .NewUserFound = true, .Findings = 1}, true, "1 finding"},
      {"three", {.ChecksDone = true, .CheckBegan = true, .NewUserFound = true, .Findings = 3}, true, "3 findings"},
      {"stopped partway",
       {.ChecksDone = true,
        .CheckBegan = true,
        .NewUserFound = true,
        .Findings = 2,
        .UserBaseUnreadable = true,
        .UserBaseFault = "stopped early: database is locked"},
       true,
       "2 findings, not against every user (the user base stopped: stopped early: database is locked)"},
      {"unreadable",
       {.ChecksDone = true, .CheckBegan = true, .UserBaseUnreadable = true, .UserBaseFault = "cannot open x"},
       false,
       "not checked: the user base could not be read: cannot open x"},
      {"in use", {.ExitCode = 0}, false, "not checked: the door was in use on another node"},
      {"no configuration", {.ExitCode = 8}, false, "not checked: the door ended (exit 8) before the check"},
      {"not in the base",
       {.CheckBegan = true, .ExitCode = 0},
       false,
       "not checked: the new user is not in the user base"},
      {"hung up",
       {.CheckBegan = true, .NewUserFound = true, .ExitCode = 1},
       false,
       "not checked: the door ended (exit 1) during the check"},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const RunOutcome outcome = OutcomeOf(c.Facts);
    EXPECT_EQ(outcome.Checked, c.Checked);
    EXPECT_EQ(outcome.Text, c.Text);
  }
}

}  // namespace
