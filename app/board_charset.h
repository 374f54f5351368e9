// The character set of the board's own texts for the run: the setting
// MIRABEX_CHARSET (cp437 or utf8) where the board differs from its kind;
// unset, UTF-8 for a base of Envy or ENiGMA½ named by MIRABEX_USERS, and code
// page 437 for every other base (user.lst, Synchronet, WWIV).
//
// The board's names are compared and kept in it, the caller and the local
// screen get them converted once, and the files the door keeps for the
// board (the sysop message file, the door log, the in-use semaphore) are
// written in it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/dos/unicode_text.h"

// A value of the setting: cp437, utf8 (or utf-8), in any case; none for
// another.
std::optional<dos::TextCharset> BoardCharsetValue(std::string_view value);

// The run's charset; a value the setting does not take leaves it to the
// board's kind (the settings table names the value in the door log).
dos::TextCharset RunBoardCharset();

// Whether every letter of the board's names has a case: on a board of UTF-8
// text whose own base MIRABEX_USERS names. A user.lst knows the case of "a"
// to "z" only, whatever its charset, and its names are compared so.
bool RunCasesEveryLetter(dos::TextCharset charset);
