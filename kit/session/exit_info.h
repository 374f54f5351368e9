// EXITINFO.BBS in the older layouts: the conversions of the RA 0.04 and
// QuickBBS 2.75 layouts into the RA 1.xx layout at the start, and back at
// the shutdown, so that the board finds its own layout again.
//
// Every new EXITINFO.BBS is written whole under a temporary name in its
// directory, flushed and renamed over the old one: whenever a conversion
// stops (a full disk, a crash, a signal), the board finds either the
// complete old file or the complete new one. The earlier file is kept
// beside it as a copy under its saved name.
#pragma once

#include <string_view>

// The file `name` (476 bytes) becomes RA 1.xx; the earlier file stays as
// the same directory and base name with ".RA0".
void ConvertRa004ExitInfo(std::string_view name);
// The file `name` (644 bytes) becomes RA 1.xx; the earlier file stays as
// the same directory and base name with ".qck".
void ConvertQbbsExitInfo(std::string_view name);
// ExitPath + "exitinfo.bbs" back into RA 0.04; the saved file is deleted.
void RestoreRa004ExitInfo();
// The saved QuickBBS record with the carried fields of ExitPath +
// "exitinfo.bbs" becomes EXITINFO.BBS again.
void RestoreQbbsExitInfo();
