// The user base as a user.lst: 585-byte records, user n in record n - 1.
//
// This is the one reader of the record: the checks, the import's tests and
// the tools take its fields from here, through the layout of
// app/user_record.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/user_base/user_base.h"
#include "app/user_base/user_record.h"
#include "platform/dos/files.h"

// The fields of one record. The texts point into `record`.
void DecodeUserLstRecord(const unsigned char* record, BaseUser& user);

class UserLstBase final : public UserBase {
 public:
  explicit UserLstBase(std::string_view dos_name);
  ~UserLstBase() override;
  UserLstBase(const UserLstBase&) = delete;
  UserLstBase& operator=(const UserLstBase&) = delete;

  // Opens the list as the door opens every file of records (open mode 42h);
  // the DOS error, 0 when it is open.
  int Open();
  // The next records, read a block at a time and decoded in place. A list
  // whose length is not a whole number of records ends the process with
  // run-time error 100 when its last, partial record is read (after the
  // whole records before it were given), as the checks have always done.
  std::span<const BaseUser> NextBlock() override;
  // The record at `position` (counted from 0); a position with no whole
  // record there is run-time error 100.
  void ReadAt(std::uint32_t position, BaseUser& user);

 private:
  dos::RecordFile list_;
  std::array<unsigned char, UserRecordSize> bytes_{};
  std::vector<unsigned char> block_;
  std::vector<BaseUser> users_;
};

// Opens the list for one pass; null, with `reason` set, when it cannot be
// opened.
std::unique_ptr<UserLstBase> OpenUserLstBase(std::string_view dos_name, std::string& reason);
