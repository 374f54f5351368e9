// What a new caller is told of the duplicates found: the setting
// MIRABEX_CALLER_SEES=names|numbers|nothing.
//
//   names    (the default) the other user's number and name, as always
//   numbers  the other user's number only
//   nothing  no line of the finding (the sysop's lines are the same)
#pragma once

#include <string>
#include <string_view>

enum class CallerSees { Names, Numbers, Nothing };

// Reads a value, case-blind; false, with `reason` set, for another word.
bool ParseCallerSees(std::string_view value, CallerSees& sees, std::string& reason);
// The setting's value; unset or empty is `names`, and a value that is none
// of the three is reported as the setting's problem and taken as `names`.
CallerSees CallerSeesFromEnvironment();
