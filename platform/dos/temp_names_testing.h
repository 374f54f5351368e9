// What tests may set of the temporary files' services.
#pragma once

namespace dos {

// Called by ReplacingFile::Create right after its temporary file exists
// (nullptr: nothing), where a test sends the signal that stops a tool.
void SetAfterTempCreatedForTest(void (*hook)());

}  // namespace dos
