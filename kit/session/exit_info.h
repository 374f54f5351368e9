// EXITINFO.BBS layouts: the conversions of the RA 0.04 and QuickBBS 2.75
// layouts into the RA 1.xx layout and back.
#pragma once

void ConvertRa004ExitInfo();
void ConvertQbbsExitInfo();
void RestoreRa004ExitInfo();
void RestoreQbbsExitInfo();
