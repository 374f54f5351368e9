// The lines a run appends to the sysop message file, kept as they are
// written, for the report that tells the sysop about the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/files.h"

// Writes one line of the run into the open message file and keeps it.
void WriteRunLine(dos::TextFile& file, std::string_view line);
// The same for a write that may fail: 0 (the line is kept), or the error.
int TryWriteRunLine(dos::TextFile& file, std::string_view line);

// The lines written since the run began, in order.
const std::vector<std::string>& RunLines();
// A run begins: no lines yet.
void ForgetRunLines();
