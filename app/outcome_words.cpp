#include "app/outcome_words.h"

#include <array>

namespace {

// When the report names the findings: always, only when there are some, or
// never (no check was made).
enum class FindingsShown { Always, WhenAny, Never };

struct OutcomeRow {
  CheckOutcome Outcome;
  std::string_view Log;    // the door log's words, before the detail
  FindingsShown Findings;  // in the report
  std::string_view Lead;   // in the report, before the door log's words
  bool RepeatsLog;         // the report gives the door log's words after the findings
  bool NamesExit;          // the report names the exit code
};

using enum CheckOutcome;
constexpr std::array<OutcomeRow, 7> Outcomes = {{
    {Checked, "checked", FindingsShown::Always, "", false, false},
    {CheckedInPart, "checked in part", FindingsShown::Always, "", true, false},
    {InUse, "not checked", FindingsShown::WhenAny, "", true, false},
    {NotInBase, "not checked", FindingsShown::WhenAny, "", true, false},
    {BaseUnreadable, "not checked", FindingsShown::WhenAny, "", true, false},
    {Checking, "ended during the check", FindingsShown::WhenAny, "not checked in full: the door ", true, true},
    {EndedBeforeCheck, "ended before the check", FindingsShown::Never, "not checked: the door ", true, true},
}};

const OutcomeRow& RowOf(CheckOutcome outcome) {
  for (const OutcomeRow& row : Outcomes) {
    if (row.Outcome == outcome) return row;
  }
  return Outcomes.back();
}

std::string TurnedAwayWords(const OutcomeFacts& facts) {
  return facts.TurnedAway.empty() ? std::string() : "; turned away: " + facts.TurnedAway;
}

std::string FindingsText(int findings) {
  if (findings == 0) return "no findings";
  return std::to_string(findings) + (findings == 1 ? " finding" : " findings");
}

}  // namespace

std::string OutcomeLogWords(const OutcomeFacts& facts) {
  std::string words(RowOf(facts.Outcome).Log);
  if (!facts.Detail.empty()) words += ": " + facts.Detail;
  return words + TurnedAwayWords(facts);
}

std::string OutcomeReportWords(const OutcomeFacts& facts, int findings, int exit_code) {
  const OutcomeRow& row = RowOf(facts.Outcome);
  const bool shown = row.Findings == FindingsShown::Always || (row.Findings == FindingsShown::WhenAny && findings > 0);
  const std::string head = shown ? FindingsText(findings) : std::string();
  std::string body(row.Lead);
  body += row.RepeatsLog ? OutcomeLogWords(facts) : TurnedAwayWords(facts);
  if (row.NamesExit) body += " (exit " + std::to_string(exit_code) + ")";
  if (row.RepeatsLog && !head.empty()) return head + ", " + body;
  return head + body;
}
