// File-system questions the kit asks.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/common/fixed_text.h"

// A search with attribute mask 63 (wildcards allowed) finds an entry.
bool FileExists(std::string_view name);
// The size of the first entry a search with mask 32 finds, 0 when none.
std::uint32_t FileSize(std::string_view name);
// Deletes the file when it exists; a failing deletion is a run-time error.
void DeleteIfExists(std::string_view name);
