// The groups and near pairs of `userlist duplicates` as the sysop reads
// them, or as JSON for a program.
//
// Text: a line with how many groups and near pairs, then a line per group
// with its user numbers, a line per member (number, login, real name, in
// UTF-8 whatever the base's charset; control bytes, backslashes and bytes
// that are no text as \xNN), a line per linked pair with every check
// that links it, and a line per value many members share (the value, its
// users, "each pair of them"); then each near pair of users in no group
// together, the same way; and what the caps left out, if anything. JSON
// (UTF-8, the names from code page 437):
//
//   {"users": 16, "skipped": ["e-mail"],
//    "groups": [{"members": [{"number": 2, "login": "Blade", "real_name": "Rick Deckard"}, ...],
//                "links": [{"users": [2, 6], "checks": ["same real name"]}, ...],
//                "shared": [{"check": "same address", "value": "1 Main Street", "users": [5, 6, ...],
//                            "with_logins_of": []}, ...]}, ...],
//    "pairs": [{"members": [{"number": 7, ...}, {"number": 9, ...}], "checks": ["similar name"]}, ...],
//    "similar_not_compared": 0, "near_not_linked": 0}
//
// "skipped" names every field not compared; when the board does not ask
// some of them, "not_asked" follows it with those:
//
//   {"users": 15, "skipped": ["phone", "address"], "not_asked": ["phone", "address"], "groups": [...], ...}
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/checks/duplicate_groups.h"

// The report written piece by piece to `out`, or made whole.
using ReportOutput = std::function<void(std::string_view)>;
void WriteDuplicateReportText(const DuplicateReport& report, const ReportOutput& out);
void WriteDuplicateReportJson(const DuplicateReport& report, const ReportOutput& out);
std::string DuplicateReportText(const DuplicateReport& report);
std::string DuplicateReportJson(const DuplicateReport& report);
