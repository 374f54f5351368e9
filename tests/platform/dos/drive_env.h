// Clears the QU_DRIVE_x settings for a test and puts the default map back
// afterwards.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/dos/paths.h"

class DriveEnv {
 public:
  DriveEnv() { Clear(); }
  ~DriveEnv() { Clear(); }
  DriveEnv(const DriveEnv&) = delete;
  DriveEnv& operator=(const DriveEnv&) = delete;

  void Map(char letter, const std::string& dir) {
    setenv((std::string("QU_DRIVE_") + letter).c_str(), dir.c_str(), 1);
    dos::ReloadDriveMap();
  }

 private:
  static void Clear() {
    for (char c = 'A'; c <= 'Z'; ++c) unsetenv((std::string("QU_DRIVE_") + c).c_str());
    dos::ReloadDriveMap();
  }
};
