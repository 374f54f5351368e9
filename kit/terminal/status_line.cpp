#include "kit/terminal/status_line.h"

#include "kit/session/session_state.h"

// The drawing of the status line arrives with its own work; the switches
// already follow the function keys.
void BuildStatusPages() {}
void DrawStatusLine() {}
void SetStatusPage(std::uint8_t page) {
  Session.StatusLineOn = true;
  Session.StatusLinePage = page;
  if (page == 10) Session.StatusLineOn = false;
  if (Session.StatusLineOn) DrawStatusLine();
}
