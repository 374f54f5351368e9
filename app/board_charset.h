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

#include "platform/dos/unicode_text.h"

// The setting's value; one it does not know is named in the door log and
// the board's kind decides.
dos::TextCharset RunBoardCharset();
