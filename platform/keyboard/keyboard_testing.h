// Test resets of the BIOS keyboard (tests include platform/testing.h).
#pragma once

#include <string_view>

namespace keyboard {

// Keys as if typed (after decoding).
void InjectForTest(std::string_view terminal_bytes);
void ResetKeyboardForTest();

}  // namespace keyboard
