// Key input from both sides and the session watch.
#pragma once

#include <cstdint>
#include <string_view>

void WatchSession();
void CountMinute();
char ReadAnyKey();
char GetKey();
void PromptKey(std::string_view text, std::uint8_t foreground);
