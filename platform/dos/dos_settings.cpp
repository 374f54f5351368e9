#include "platform/dos/dos_settings.h"

#include "platform/dos/settings.h"

namespace dos {
namespace {

// A drive whose directory is missing is named when the drives are read
// (at start-up, once the settings are), with the reason.
constexpr SettingRow DosSettings[] = {
    {.name = "QU_DRIVE_",
     .last = "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
     .layer = SettingLayer::Platform,
     .form = "DIR",
     .words = "the directory a DOS drive letter stands for (with none set, C: is /)"},
    {.name = "QU_DESQVIEW",
     .layer = SettingLayer::Platform,
     .fallback = "OFF",
     .check = CheckSwitch,
     .form = "ON",
     .words = "answer the DESQview presence test as if DESQview were running"},
};

}  // namespace

void RegisterDosSettings() { RegisterSettings(DosSettings); }

}  // namespace dos
