#include "kit/screen/sysop_screen.h"

// The sysop information screen arrives with its own work.
void ShowSysopInfo() {}
