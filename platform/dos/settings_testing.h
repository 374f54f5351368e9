// Test reset of the settings service.
#pragma once

namespace dos {

// Forgets every setting problem, reported or taken.
void ResetSettingProblemsForTest();

}  // namespace dos
