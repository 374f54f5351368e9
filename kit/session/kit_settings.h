// The kit's settings in the table of settings (the drop file's place, the
// debug log, output buffering, the boards' semaphore and system
// directories), registered after the platform's own.
#pragma once

void RegisterKitSettings();
