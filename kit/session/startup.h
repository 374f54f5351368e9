// The kit's start-up and shutdown, the debug log and the board directory.
#pragma once

#include <string_view>

#include "kit/common/fixed_text.h"

void KitStartup();
void KitShutdown();
void DebugLog(std::string_view message);
Text45 BbsDirectory();

// The steps of the start-up, in their order.
void DetectVideo();
bool EgaVgaPresent();
bool DetectDesqview();
void ReadEnvSwitches();
void SetDefaults();
void DetectShare();
void SetShareRetry();
