// The boards' names as each board keeps them, and the forms in which two of
// them are the same name.
//
// A board's own text is in its own character set: code page 437 on the DOS
// boards, Synchronet and WWIV, UTF-8 on Envy and ENiGMA½ (their bases and
// their drop files alike). Two names are the same name when their letters
// are, case-blind for every letter of every script; a name is never the same
// as another merely because both hold characters a code page lacks.
//
// A board writes a name on its drop files after changes of its own: ENiGMA½
// passes it through a file-name sanitiser, and a board may keep blanks at
// the ends or doubled that its drop file does not show. The drop-file form
// undoes neither, but makes the same changes to the base's name, so the two
// can be compared.
#pragma once

#include <string>
#include <string_view>

#include "app/user_base/user_base.h"
#include "platform/dos/unicode_text.h"

// The character set a board of that format keeps its texts in.
dos::TextCharset DefaultCharsetOf(UserBaseFormat format);

// ENiGMA½'s file-name sanitiser: " ? * : / \ < > | and the control bytes
// are dropped, and so are the full stops and blanks the name ends in ("J.F.
// Sebastian Jr." is written as "J.F. Sebastian Jr").
std::string EnigmaSanitisedName(std::string_view name);

// The name without blanks at its ends and with each run of blanks inside
// it as one blank.
std::string SingleBlanks(std::string_view name);

// The key two names are compared by when one is a drop file's and the
// other a base's: the board's own changes (ENiGMA½'s sanitiser, blanks at the
// ends and doubled), then folded (dos::FoldedName).
std::string DropNameKey(std::string_view name, UserBaseFormat format, dos::TextCharset charset);

// True when `field`, a text of `charset`, is `folded_key` but for the case of
// its letters (`folded_key` a dos::FoldedName of that charset). No copy is
// made of a field of ASCII alone.
bool SameFoldedName(std::string_view field, dos::TextCharset charset, std::string_view folded_key);
