// The BIOS console services of the local console (interrupt 10h as a
// DOS program saw them through its run-time library).
#pragma once

#include <cstdint>

namespace console {

// BIOS console: cursor (columns and rows from 1), clear to end of line and
// clear screen in the current text colour, the text colour itself.
int WhereX();
int WhereY();
void GotoXY(int column, int row);
void ClearEol();
void ClearScreen();
void SetTextAttribute(std::uint8_t attribute);
std::uint8_t TextAttribute();

}  // namespace console
