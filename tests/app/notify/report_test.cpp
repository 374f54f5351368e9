// The sysop's report: its first line, the run's lines after it, its control
// bytes, and the outcome of each kind of run.
#include <gtest/gtest.h>

#include <string>

#include "app/notify/report.h"
#include "app/notify/run_outcome.h"

namespace {

// Builds the facts of a run by hand and checks the words made from them, without files or
// environment. OutcomeOf turns a run's facts into a RunOutcome, and MakeReport puts such an
// outcome's text at the end of the report's first line. The two are tested apart: the report tests
// write their outcomes as literals, and the table covers the wording for each kind of run.
// OutcomeLogWords words the same runs for the log, without the count or the exit status.
TEST(NotifyReport, TheFirstLineNamesUserNodeTimeAndOutcomeThenTheRunsLines) {
  ReportFacts facts;
  facts.UserName = "Roy Batty";
  facts.UserNumber = 7;
  facts.Node = "2";
  // The stamp brings its own " at ", so a report without one runs straight from the node to the
  // colon, as in the next test.
  facts.Stamp = " at 14:02:11 on 03-14-92";
  facts.Outcome = RunOutcome{false, 3, "3 findings"};
  // The empty first entry makes the blank line under the heading; MakeReport ends each entry with
  // CRLF.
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
  // A hex escape takes in every hex digit that follows it, so a name changed here must not put one
  // right after \x1B or \x07.
  facts.UserName = "Ro\x1B]0;owned\x07y \x8E";  // a window-title sequence, and an umlaut
  facts.Node = "1";
  // CR and LF each become a question mark, so "forged line" stays on the first line and cannot
  // pass for a line of the report.
  facts.Outcome = RunOutcome{false, 0, "not checked: the user base could not be read: disk\r\nforged line"};
  // 0x7F is replaced like the bytes below 0x20, while 0x8E in the name is kept: being outside
  // ASCII is not what counts.
  facts.Lines = {"line\rwith\nbreaks\x1A\x7F"};
  const NotifyReport report = MakeReport(facts);
  EXPECT_EQ(report.Text,
            "Mirabex: new user Ro?]0;owned?y \x8E on node 1: not checked: the user base could not be read: "
            "disk??forged line\r\nline?with?breaks??\r\n");
  EXPECT_EQ(report.UserName, "Ro?]0;owned?y \x8E");
  // The number was left unset, which gives an empty string here and no "(#...)" in the first line.
  EXPECT_EQ(report.UserNumber, "");
}

struct OutcomeCase {
  const char* Name;
  // In the rows below: the check's outcome with its reason and any turning away, then the count of
  // findings, then the exit status.
  RunFacts Facts;
  // Having no findings is not enough: an unreadable base with 0 findings is not clean. Being
  // turned away as well does not spoil a full check without findings.
  bool Clean;
  std::string LogWords;
  std::string Text;
};

TEST(RunOutcome, EachKindOfRunInWords) {
  using enum CheckOutcome;
  const std::string in_use = "the door was in use on another node by Jane Doe";
  const std::string in_part = "the user list envy:users.sqlite3 could not be read in full (locked)";
  // The parts keep a fixed order: the count, then why the check was partial, then the turning
  // away. The exit status is worded only where the door ended early, so {{Checking}, 1, 1} gives
  // "1 finding" and "(exit 1)".
  const OutcomeCase cases[] = {
      {"clean", {{Checked}, 0, 0}, true, "checked", "no findings"},
      {"one", {{Checked}, 1, 0}, false, "checked", "1 finding"},
      {"three", {{Checked}, 3, 0}, false, "checked", "3 findings"},
      {"checked while in use",
       {{Checked, "", in_use}, 0, 0},
       true,
       "checked; turned away: " + in_use,
       "no findings; turned away: " + in_use},
      {"in part while in use",
       {{CheckedInPart, in_part, in_use}, 2, 0},
       false,
       "checked in part: " + in_part + "; turned away: " + in_use,
       "2 findings, checked in part: " + in_part + "; turned away: " + in_use},
      {"in part",
       {{CheckedInPart, in_part}, 2, 0},
       false,
       "checked in part: " + in_part,
       "2 findings, checked in part: " + in_part},
      {"unreadable",
       {{BaseUnreadable, "the user list user.lst could not be read"}, 0, 0},
       false,
       "not checked: the user list user.lst could not be read",
       "not checked: the user list user.lst could not be read"},
      {"in use", {{InUse, in_use}, 0, 0}, false, "not checked: " + in_use, "not checked: " + in_use},
      {"not in the base",
       {{NotInBase, "not in the user list user.lst"}, 0, 0},
       false,
       "not checked: not in the user list user.lst",
       "not checked: not in the user list user.lst"},
      {"no configuration",
       {{EndedBeforeCheck, "mirabex.cfg not found in /srv/doors/mirabex"}, 0, 8},
       false,
       "ended before the check: mirabex.cfg not found in /srv/doors/mirabex",
       "not checked: the door ended before the check: mirabex.cfg not found in /srv/doors/mirabex (exit 8)"},
      {"ended at once",
       {{EndedBeforeCheck}, 0, 2},
       false,
       "ended before the check",
       "not checked: the door ended before the check (exit 2)"},
      {"hung up during the check",
       {{Checking}, 1, 1},
       false,
       "ended during the check",
       "1 finding, not checked in full: the door ended during the check (exit 1)"},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const RunOutcome outcome = OutcomeOf(c.Facts);
    // Only the inner outcome is passed, so the log words cannot depend on the count or the exit
    // status.
    EXPECT_EQ(OutcomeLogWords(c.Facts.Outcome), c.LogWords);
    EXPECT_EQ(outcome.Clean, c.Clean);
    EXPECT_EQ(outcome.Text, c.Text);
  }
}

}  // namespace
