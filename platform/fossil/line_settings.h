// The settings of the caller's line in the table of settings: QU_COM1 ..
// QU_COM4 (what each port is bound to) and QU_CALLER_CHARSET.
#pragma once

namespace fossil {

void RegisterLineSettings();

}  // namespace fossil
