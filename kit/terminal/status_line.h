// The sysop's status line on rows 24 and 25 of the local screen: pages 1-9
// of two texts each, shown in black on light grey, with "~" codes (~R time
// left, ~S security, ~C clock, ~A ANSI, ~B line speed) replaced at every
// draw; and the sysop's keys that work it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Pages 1 (caller, security, time, door title) and 2 (board and sysop),
// from the session as the drop file reader left it.
void BuildStatusPages();
// The current page drawn into rows 24 and 25; the cursor stays where it is.
void DrawStatusLine();
// Page 1-9 shown (the line comes on), 10 the line off and its rows cleared.
void SetStatusPage(std::uint8_t page);
// A row text as it is drawn: its codes replaced by the current values and
// cut to 78 characters.
std::string StatusRowText(std::string_view page_text);
// The sysop's keys for the line, by their scan codes: F1-F9 show a page,
// F10 takes the line off, Alt-D turns the echo of the caller's output on
// the local screen on or off (always on in a local session). Other keys do
// nothing.
void HandleSysopKey(std::uint8_t scan);
