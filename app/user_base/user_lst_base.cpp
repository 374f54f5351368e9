#include "app/user_base/user_lst_base.h"

#include <array>
#include <cstdint>

#include "platform/dos/files.h"

namespace {

constexpr std::size_t RecordSize = 585;

// Where each text lies in a record: a length byte, then the characters,
// within the field's room.
struct TextField {
  std::size_t Offset;
  std::size_t Room;
};
constexpr TextField NameField{0, 37};
constexpr TextField RealNameField{37, 37};
constexpr TextField AddressField{74, 145};
constexpr TextField PhoneField{219, 245};
constexpr std::size_t UserNumberOffset = 464;

class UserLstBase final : public UserBase {
 public:
  explicit UserLstBase(std::string_view dos_name) : list_(dos_name, RecordSize) {}
  ~UserLstBase() override {
    if (list_.IsOpen()) list_.TryClose();
  }

  int Open() { return list_.TryOpen(); }

  bool Next(BaseUser& user) override {
    if (list_.Eof()) return false;
    list_.Read(bytes_.data());
    user.Name = Text(NameField);
    user.RealName = Text(RealNameField);
    user.Address = Text(AddressField);
    user.Phone = Text(PhoneField);
    user.UserNumber = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes_[UserNumberOffset]) |
                                                static_cast<std::uint16_t>(bytes_[UserNumberOffset + 1] << 8));
    return true;
  }

 private:
  // A length beyond the room is taken as the room.
  std::string_view Text(const TextField& field) const {
    std::size_t length = bytes_[field.Offset];
    if (length > field.Room - 1) length = field.Room - 1;
    return std::string_view(reinterpret_cast<const char*>(bytes_.data() + field.Offset + 1), length);
  }

  dos::RecordFile list_;
  std::array<unsigned char, RecordSize> bytes_{};
};

}  // namespace

std::unique_ptr<UserBase> OpenUserLstBase(std::string_view dos_name, std::string& reason) {
  auto base = std::make_unique<UserLstBase>(dos_name);
  if (const int error = base->Open(); error != 0) {
    reason = "cannot open " + std::string(dos_name) + ": DOS error " + std::to_string(error);
    return nullptr;
  }
  return base;
}
