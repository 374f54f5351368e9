// What an ANSI caller of the test board receives, piece by piece.
#pragma once

#include <string>

#include "tests/e2e/board.h"

// The colour sequences the door sends (background black).
inline const std::string Grey = "\x1B[0;0;37;40m";
inline const std::string LightGreen = "\x1B[0;1;32;40m";
inline const std::string LightRed = "\x1B[0;1;31;40m";
inline const std::string LightMagenta = "\x1B[0;1;35;40m";
inline const std::string BlinkingMagenta = "\x1B[1;5;35;40m";
inline const std::string Yellow = "\x1B[0;1;33;40m";
inline const std::string White = "\x1B[0;1;37;40m";
inline const std::string ClearScreen = "\x1B[2J\x1B[H";

// From the start of the run to the end of the "please wait" line.
inline const std::string Opening = Grey + ClearScreen + LightMagenta +
                                   "Checking for duplicate information, please wait" + BlinkingMagenta +
                                   "......\r\n\r\n";

inline const std::string NameTestHeading = "Checking for Illegal ASCII charactors in your name.\r\n";

// A duplicate finding: the caller's line in its colour, whom the sysop is
// told about, an empty line.
inline std::string Finding(const std::string& colour, const std::string& text) {
  return colour + text + "\r\n" + LightMagenta + "Informing " + std::string(SysopName) + "\r\n\r\n";
}

inline const std::string IllegalCharacter =
    "You used illegal charactors in your User Name!\r\n"
    "Only the letters A through Z and numbers 0 to 9 are allowed\r\n\r\n";

// "Press any key to return to TEST BOARD" is 37 characters: column 22, on
// the row of the sysop's cursor ("R" where MaskRows has masked it).
inline const std::string PromptText = "Press any key to return to " + std::string(BoardName);
inline std::string PromptOnRow(const std::string& row) { return "\x1B[" + row + ";22H" + LightGreen + PromptText; }
inline const std::string Prompt = PromptOnRow("R");

inline std::string Erased(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += "\b \b";
  return out;
}

// After the key: the prompt rubbed out, "Now back to TEST BOARD" (22
// characters, column 29), the terminal left in grey.
inline std::string ClosingOnRow(const std::string& row) {
  return Erased(PromptText.size()) + "\r\n" + "\x1B[" + row + ";29H" + LightMagenta + "Now back to " +
         std::string(BoardName) + "\r\n\r\n" + Grey + ".\b \b";
}
inline const std::string Closing = ClosingOnRow("R");

// The local screen before the run's own output.
inline const std::string Banner = "\r\n\xFE Compiled Using Quillo Version 3.2/b1\r\n\xFE Compiled on Feb 6, 1992\r\n";
inline const std::string FossilActive = "\xFE Fossil Driver Active!\r\n";
// The last thing on the local screen: the colours reset, then the reason.
inline std::string ExitReason(const std::string& text) { return "\x1B[0m " + text + "\r\n"; }
