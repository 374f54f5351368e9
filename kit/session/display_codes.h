// The display-file codes that stand for the caller's data: the character
// after 06h or after 0Bh selects what the code shows. Those that read the
// caller's EXITINFO record are a table from code letter to field of the
// RA 1.xx layout; they show "N/A" unless UseExitInfo is on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/session/exit_info_layouts.h"

constexpr char UserCodeMark = '\x06';
constexpr char SystemCodeMark = '\x0B';

// How a code shows its field; numbers in decimal without leading zeros.
enum class CodeShows : std::uint8_t {
  Unsigned,    // 16-bit unsigned
  Signed,      // 16-bit signed
  Signed32,    // 32-bit signed
  Text,        // the text, by its length byte
  Bit,         // "YES" when bit `detail` of the byte is set, else "NO"
  FlagText,    // FlagText[detail], the picture of flag set `detail`
  DateFormat,  // the name of the date format the byte selects
};

struct ExitInfoCode {
  std::string_view marks;  // the code marks it follows: 06h, 0Bh or both
  char letter;
  const ExitInfoField* field;
  CodeShows shows;
  std::uint8_t detail = 0;
};

extern const std::array<ExitInfoCode, 36> ExitInfoCodes;

// What the character `code` after the mark (06h or 0Bh) stands for, read
// from the session and, with UseExitInfo, from ExitInfoRecord. False when
// it stands for nothing known: the viewer shows "N/A". The 0Bh prompt
// numbers ("]") and colour codes ("[") take more characters and are the
// viewer's own.
bool DisplayCodeText(char mark, char code, std::string& piece);
