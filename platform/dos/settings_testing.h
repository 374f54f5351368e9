// Test reset of the settings service.
#pragma once

namespace dos {

// Forgets every setting problem, reported or taken.
void ResetSettingProblemsForTest();
// Forgets the values read at start-up (the rows stay): settings are read
// from the environment again, as it is when they are asked for.
void ResetSettingsForTest();

}  // namespace dos
