// The sysop's status line on rows 24 and 25 of the local screen.
#pragma once

#include <cstdint>

void BuildStatusPages();
void DrawStatusLine();
void SetStatusPage(std::uint8_t page);
