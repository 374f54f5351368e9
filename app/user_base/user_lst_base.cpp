#include "app/user_base/user_lst_base.h"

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

bool UserLstBase::Next(BaseUser& user) {
  if (list_.Eof()) return false;
  list_.Read(bytes_.data());
  DecodeUserLstRecord(bytes_.data(), user);
  return true;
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
