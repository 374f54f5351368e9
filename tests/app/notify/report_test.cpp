// The sysop's report: its first line, the run's lines after it, its control
// bytes, and the outcome of each kind of run.
#include <gtest/gtest.h>

#include <string>

#include "app/notify/report.h"
#include "app/notify/run_outcome.h"

namespace {

// The stamp brings its own leading " at ", so it follows the node with nothing put between; the
// outcome's text comes after a colon.
TEST(NotifyReport, TheFirstLineNamesUserNodeTimeAndOutcomeThenTheRunsLines) {
  ReportFacts facts;
  facts.UserName = "Roy Batty";
  facts.UserNumber = 7;
  facts.Node = "2";
  facts.Stamp = " at 14:02:11 on 03-14-92";
  // The count in the report is this 3, not a count of the lines: only one line below is a finding.
  facts.Outcome = RunOutcome{false, 3, "3 findings"};
  facts.Lines = {"", "Checked New User Roy Batty at 14:02:11 on 03-14-92",
                 "Roy Batty - Duplicate Phone Number New User#2 & User#7"};
  const NotifyReport report = MakeReport(facts);
  // FirstLine has no line end. In Text the same words are closed with CR LF, as is each of the
  // run's lines, the blank one included.
  EXPECT_EQ(report.FirstLine, "Mirabex: new user Roy Batty (#7) on node 2 at 14:02:11 on 03-14-92: 3 findings");
  EXPECT_EQ(report.Text,
            "Mirabex: new user Roy Batty (#7) on node 2 at 14:02:11 on 03-14-92: 3 findings\r\n"
            "\r\n"
            "Checked New User Roy Batty at 14:02:11 on 03-14-92\r\n"
            "Roy Batty - Duplicate Phone Number New User#2 & User#7\r\n");
  EXPECT_EQ(report.UserNumber, "7");
  EXPECT_EQ(report.Findings, 3);
}

// Each control byte becomes one question mark, so CR LF gives two and the length stays the same. A
// line break let through from a name or a reason would start a line of its own in the report.
// Bytes from 0x80 up, such as 0x8E, are letters in CP437 and pass unchanged.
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
  // The name handed on by itself is cleaned in the same way as the one within the text.
  EXPECT_EQ(report.UserName, "Ro?]0;owned?y \x8E");
  EXPECT_EQ(report.UserNumber, "");
}

// Facts holds, in order, the outcome, the run's own words for it, the number of findings and the
// exit status.
struct OutcomeCase {
  const char* Name;
  RunFacts Facts;
  bool Clean;
  const char* Text;
};

TEST(RunOutcome, EachKindOfRunInWords) {
  using enum CheckOutcome;
  // Clean needs a full check with no findings; being turned away afterwards doesn't spoil it.
  // After a full check the count takes the place of the word "checked": "checked; turned away:
  // ..." with 0 becomes "no findings; turned away: ...". After a partial one the count goes in
  // front of the whole text. A run that ended early is worded as the door's doing, with its exit
  // status: 0 findings and status 8 give "not checked: the door ended before the check: ... (exit
  // 8)".
  const OutcomeCase cases[] = {
      {"clean", {Checked, "checked", 0, 0}, true, "no findings"},
      {"one", {Checked, "checked", 1, 0}, false, "1 finding"},
      {"three", {Checked, "checked", 3, 0}, false, "3 findings"},
      {"checked while in use",
       {Checked, "checked; turned away: in use on another node by Jane Doe", 0, 0},
       true,
       "no findings; turned away: in use on another node by Jane Doe"},
      {"in part",
       {CheckedInPart, "checked in part: the user list envy:users.sqlite3 could not be read in full (locked)", 2, 0},
       false,
       "2 findings, checked in part: the user list envy:users.sqlite3 could not be read in full (locked)"},
      {"unreadable",
       {BaseUnreadable, "not checked: the user list user.lst could not be read", 0, 0},
       false,
       "not checked: the user list user.lst could not be read"},
      {"in use",
       {InUse, "not checked: in use on another node by Jane Doe", 0, 0},
       false,
       "not checked: in use on another node by Jane Doe"},
      {"not in the base",
       {NotInBase, "not checked: not in the user list user.lst", 0, 0},
       false,
       "not checked: not in the user list user.lst"},
      {"no configuration",
       {EndedBeforeCheck, "ended before the check: mirabex.cfg not found in /srv/doors/mirabex", 0, 8},
       false,
       "not checked: the door ended before the check: mirabex.cfg not found in /srv/doors/mirabex (exit 8)"},
      {"hung up during the check",
       {Checking, "ended during the check", 1, 1},
       false,
       "1 finding, not checked in full: the door ended during the check (exit 1)"},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const RunOutcome outcome = OutcomeOf(c.Facts);
    EXPECT_EQ(outcome.Clean, c.Clean);
    EXPECT_EQ(outcome.Text, c.Text);
  }
}

}  // namespace
