// A text of another user's record as the caller and the local screen are
// shown it.
#pragma once

#include <string_view>

#include "kit/common/fixed_text.h"

// The record's bytes with every control byte (00h-1Fh and 7Fh) replaced by
// "?": a name stored with an ESC sequence or a bell in it must not drive the
// caller's terminal or the sysop's screen. The letters and signs of code
// page 437 (80h-FFh) stay as they are. The sysop message file keeps the
// record's own bytes.
Text255 ShownRecordText(std::string_view stored);
