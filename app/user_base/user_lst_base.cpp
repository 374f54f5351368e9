#include "app/user_base/user_lst_base.h"

#include "platform/process/termination.h"

namespace {

// Records per read: about 64 KiB.
constexpr std::size_t BlockRecords = 112;

}  // namespace

void DecodeUserLstRecord(const unsigned char* record, BaseUser& user) {
  user.Name = user_record::FieldText(record, user_record::Name);
  user.RealName = user_record::FieldText(record, user_record::RealName);
  user.Address = user_record::FieldText(record, user_record::Address);
  user.Phone = user_record::FieldText(record, user_record::Phone);
  user.UserNumber = user_record::FieldNumber(record, user_record::UserNumber);
}

UserLstBase::UserLstBase(std::string_view dos_name) : list_(dos_name, UserRecordSize) {}

UserLstBase::~UserLstBase() {
  if (list_.IsOpen()) list_.TryClose();
}

int UserLstBase::Open() { return list_.TryOpen(); }

std::span<const BaseUser> UserLstBase::NextBlock() {
  // A signal that asks the door to end ends it between two blocks, however
  // long the list.
  proc::EndIfSignalled();
  if (list_.Eof()) return {};
  if (block_.empty()) {
    block_.resize(BlockRecords * UserRecordSize);
    users_.resize(BlockRecords);
  }
  std::size_t got = 0;
  proc::IoCheck(list_.TryReadRecords(block_.data(), BlockRecords, got));
  if (got == 0) {
    // Not at the end, yet no whole record: the partial one, read alone so
    // that it fails as a single record read does (or gives a record another
    // node has just completed).
    list_.Read(bytes_.data());
    DecodeUserLstRecord(bytes_.data(), users_[0]);
    return std::span<const BaseUser>(users_.data(), 1);
  }
  for (std::size_t i = 0; i < got; ++i) DecodeUserLstRecord(block_.data() + i * UserRecordSize, users_[i]);
  return std::span<const BaseUser>(users_.data(), got);
}

void UserLstBase::ReadAt(std::uint32_t position, BaseUser& user) {
  list_.Seek(position);
  list_.Read(bytes_.data());
  DecodeUserLstRecord(bytes_.data(), user);
}

std::unique_ptr<UserLstBase> OpenUserLstBase(std::string_view dos_name, std::string& reason) {
  auto base = std::make_unique<UserLstBase>(dos_name);
  if (const int error = base->Open(); error != 0) {
    reason = "cannot open " + std::string(dos_name) + ": DOS error " + std::to_string(error);
    return nullptr;
  }
  return base;
}
