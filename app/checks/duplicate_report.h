// The groups of `userlist duplicates` as the sysop reads them, or as JSON
// for a program.
//
// Text: a line per group with its user numbers, a line per member (number,
// login, real name; bytes outside printable ASCII as \xNN), then a line per
// linked pair with the checks that link them. JSON (UTF-8, the names from
// code page 437):
//
//   {"users": 16, "skipped": ["e-mail"],
//    "groups": [{"members": [{"number": 2, "login": "Blade", "real_name": "Rick Deckard"}, ...],
//                "links": [{"users": [2, 6], "checks": ["same real name"]}, ...]}, ...]}
//
// "skipped" names every field not compared; when the board does not ask
// some of them, "not_asked" follows it with those:
//
//   {"users": 15, "skipped": ["phone", "address"], "not_asked": ["phone", "address"], "groups": [...]}
#pragma once

#include <string>

#include "app/checks/duplicate_groups.h"

std::string DuplicateReportText(const DuplicateReport& report);
std::string DuplicateReportJson(const DuplicateReport& report);
