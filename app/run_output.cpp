/*
 * Sends the run's text to both screens or, while Check.SysopOnly is set, to the local screen
 * alone. The flag is tested on each call, so callers need no branch of their own. The centred
 * forms first move the cursor and then print through the same colour functions.
 */
#include "app/run_output.h"

#include "app/check_run.h"
#include "kit/common/colours.h"
#include "kit/session/session_state.h"
#include "kit/terminal/output.h"

namespace {

void MoveToCentre(std::size_t length) { CursorTo(LocalCursorRow(), CentreColumn(length)); }

}  // namespace

void SysopScreenLine(std::string_view line) {
  if (Check.SysopOnly) {
    WriteLocal(line);
    WriteLocal("\r\n");
    if (Session.StatusLineOn) KeepAboveStatusLine();
  } else {
    LocalLineColourBoth(colour::Black, colour::LightRed, colour::Steady, line);
  }
}

void ColourLine(std::uint8_t foreground, std::string_view text) {
  // The foreground colour is not used on this path.
  if (Check.SysopOnly) {
    SysopScreenLine(text);
    return;
  }
  PutLine(colour::Black, foreground, colour::Steady, text);
}

void ColourText(std::uint8_t foreground, std::string_view text) {
  if (Check.SysopOnly) {
    WriteLocal(text);
    return;
  }
  PutText(colour::Black, foreground, colour::Steady, text);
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
  MoveToCentre(text.size());
  ColourLine(foreground, text);
}

void CentredText(std::uint8_t foreground, std::string_view text) {
  MoveToCentre(text.size());
  ColourText(foreground, text);
}
