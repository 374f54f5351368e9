#include "app/run_output.h"

#include "app/check_run.h"
#include "kit/common/colours.h"
#include "kit/session/session_state.h"
#include "kit/terminal/output.h"

namespace {

// The run's lines are the board's text: the door's words with the board's
// names among them (kit/terminal/output.h).
constexpr TextOrigin Run = TextOrigin::Board;

// A text's width on the screen: a character, not a byte, to a column.
void MoveToCentre(std::string_view text) { CursorTo(LocalCursorRow(), CentreColumn(ScreenText(text).size())); }

}  // namespace

void SysopScreenLine(std::string_view line) {
  if (Check.SysopOnly) {
    WriteLocal(ScreenText(line));
    WriteLocal("\r\n");
    if (Session.StatusLineOn) KeepAboveStatusLine();
  } else {
    LocalLineColourBoth(colour::Black, colour::LightRed, colour::Steady, line, Run);
  }
}

void ColourLine(std::uint8_t foreground, std::string_view text) {
  if (Check.SysopOnly) {
    SysopScreenLine(text);
    return;
  }
  PutLine(colour::Black, foreground, colour::Steady, text, Run);
}

void ColourText(std::uint8_t foreground, std::string_view text) {
  if (Check.SysopOnly) {
    WriteLocal(ScreenText(text));
    return;
  }
  PutText(colour::Black, foreground, colour::Steady, text, Run);
}

void WriteNewLine() {
  if (Check.SysopOnly) {
    SysopScreenLine("");
    return;
  }
  NewLine();
}

// Half the length is taken from column 40: 20 characters start at 30, and so do 21, because the
// division rounds down. The difference stays at 0 or above up to 81 characters.
std::uint8_t CentreColumn(std::size_t length) { return static_cast<std::uint8_t>(40 - static_cast<int>(length / 2)); }

void CentredLine(std::uint8_t foreground, std::string_view text) {
  MoveToCentre(text);
  ColourLine(foreground, text);
}

void CentredText(std::uint8_t foreground, std::string_view text) {
  MoveToCentre(text);
  ColourText(foreground, text);
}
