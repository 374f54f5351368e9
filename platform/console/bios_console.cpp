// The BIOS console services: the cursor, clearing, the text colour.
#include "platform/console/bios_console.h"

#include "platform/console/console_state.h"
#include "platform/video/video.h"

namespace console {

using internal::State;

int WhereX() { return State().driver.Column(); }
int WhereY() { return State().driver.Row(); }

void GotoXY(int column, int row) {
  // A position off the screen leaves the cursor where it was, whereas the driver's MoveTo would
  // pull it to the edge.
  if (column < 1 || column > video::Columns || row < 1 || row > video::Rows) return;
  State().driver.MoveTo(column, row);
}

// Erasing uses the console's own text attribute, which is separate from the colours that escape
// sequences set in the driver.
void ClearEol() { State().driver.ClearToEndOfLine(State().text_attribute); }

void ClearScreen() {
  State().driver.ClearScreen(State().text_attribute);
  State().driver.MoveTo(1, 1);
}

void SetTextAttribute(std::uint8_t attribute) { State().text_attribute = attribute; }
std::uint8_t TextAttribute() { return State().text_attribute; }

}  // namespace console
