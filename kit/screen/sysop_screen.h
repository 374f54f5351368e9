// The sysop information screen.
#pragma once

void ShowSysopInfo();
