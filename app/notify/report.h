// The report that tells the sysop about a run: a first line naming the new
// user (name and number), the node, the time and the outcome, then the
// run's lines exactly as they went to the sysop message file. Code page
// 437 text, every line ended by CR LF; control bytes from any source (a
// name, an error text) are replaced by "?" (dos::PlainText), as in every
// file the door writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/notify/run_outcome.h"

struct ReportFacts {
  std::string UserName;
  // The new user's login and real name, each as far as the run knows it
  // (empty: not known), for a report that names both.
  std::string Login;
  std::string RealName;
  std::int32_t UserNumber = 0;  // 0: not known
  std::string Node;
  std::string Stamp;  // " at HH:MM:SS on MM-DD-YY"
  std::int64_t UnixTime = 0;
  RunOutcome Outcome;
  std::vector<std::string> Lines;
};

struct NotifyReport {
  std::string FirstLine;
  std::string Text;  // the first line and the run's lines
  std::string UserName;
  std::string Login;       // empty when not known
  std::string RealName;    // empty when not known
  std::string UserNumber;  // empty when not known
  std::string Node;
  int Findings = 0;
  std::string Outcome;
  std::int64_t UnixTime = 0;
};

NotifyReport MakeReport(const ReportFacts& facts);

// The facts of this run for its report: the new user as the user base
// gives him (as the drop file does, when he was not found: his real name,
// the login on a DOOR.SYS that names it, and the number the board gave),
// the node, the clock now, the lines kept so far.
ReportFacts ReportFactsOfThisRun(const RunOutcome& outcome, std::string_view drop_login = {});
