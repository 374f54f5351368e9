// The DOS runtime's settings in the table of settings: QU_DRIVE_A ..
// QU_DRIVE_Z (the directory each drive letter stands for) and QU_DESQVIEW.
#pragma once

namespace dos {

void RegisterDosSettings();

}  // namespace dos
