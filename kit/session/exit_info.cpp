#include "kit/session/exit_info.h"

// The layout conversions arrive with their own work; until then a session
// that asks for them keeps EXITINFO.BBS as the board wrote it.
void ConvertRa004ExitInfo() {}
void ConvertQbbsExitInfo() {}
void RestoreRa004ExitInfo() {}
void RestoreQbbsExitInfo() {}
