// DOS and I/O error numbers, and the one table that turns a Linux errno into
// them.
#pragma once

namespace dos {

enum Error : int {
  NoError = 0,
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  InvalidAccessCode = 12,
  InvalidDrive = 15,
  CurrentDirectory = 16,
  NotSameDevice = 17,
  NoMoreFiles = 18,
  SharingViolation = 32,
  FileExistsError = 80,
  ReadPastEnd = 100,
  DiskWriteError = 101,
  FileNotAssigned = 102,
  FileNotOpen = 103,
  NotOpenForInput = 104,
  NotOpenForOutput = 105,
  InvalidNumericFormat = 106,
  WriteProtected = 150,
  DriveNotReady = 152,
  DeviceWriteFault = 160,
  DeviceReadFault = 161,
  HardwareFailure = 162,
};

// The DOS error for a failed system call's errno.
int FromErrno(int err);

}  // namespace dos
