// Everything tests (and measurements) may reset or inject in the platform,
// in one include. Product code never includes it.
#pragma once

#include "platform/console/console_testing.h"
#include "platform/dos/settings_testing.h"
#include "platform/dos/system_testing.h"
#include "platform/fossil/driver_testing.h"
#include "platform/keyboard/keyboard_testing.h"
#include "platform/process/termination_testing.h"
#include "platform/video/video_testing.h"
