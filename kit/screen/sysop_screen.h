// The sysop information screen: what the kit learned about the call, in an
// expanding box on the local screen only, for half a second.
#pragma once

void ShowSysopInfo();
