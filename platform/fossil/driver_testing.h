// Test hooks of the FOSSIL driver (tests and measurements include
// platform/testing.h).
#pragma once

#include <cstddef>
#include <string>

namespace fossil {

// Binds a port to a line binding as if QU_COMn said it, before init.
void BindPortForTest(int port, const std::string& binding_text);
// Forgets every binding and closes every line.
void ResetDriverForTest();
// How long a transmit waits for a caller who takes nothing (60 s until
// ResetDriverForTest puts it back).
void SetStallLimitForTest(int ms);
// Answers like an older driver that knows init 04h and release 05h but not
// 1Ch and 1Dh (until ResetDriverForTest).
void AnswerOnlyBasicInitForTest(bool on);
// The write calls made so far on an open port's line.
std::size_t LineWritesForTest(int port);
// The reads the port's line has been asked for (an empty one included).
std::size_t LineReadsForTest(int port);

}  // namespace fossil
