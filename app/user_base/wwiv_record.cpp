/*
 * Turns the raw bytes of one record into the text views of a BaseUser, and judges from a file's
 * first record whether the file has this layout. A record passes the length, name and deletion
 * tests before its fields are filled. The functions keep no state between calls.
 */
#include "app/user_base/wwiv_record.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/address_text.h"

namespace {

struct TextField {
  std::size_t Offset;
  std::size_t Room;
};

constexpr TextField NameField{0, 31};
constexpr TextField RealNameField{31, 21};
constexpr TextField PhoneField{59, 13};
constexpr TextField AddressField{85, 31};
constexpr TextField CityField{116, 31};
constexpr TextField EmailField{497, 65};
constexpr std::size_t InactOffset = 576;
constexpr std::size_t IpOffset = 908;
constexpr std::size_t IpBytes = 16;

constexpr unsigned char DeletedBit = 0x01;

// A text: its room, up to the first NUL.
std::string_view Text(std::string_view record, TextField field) {
  const std::string_view room = record.substr(field.Offset, field.Room);
  // With no NUL, find gives npos and min falls back to the room's size, so a name filling all 31
  // bytes is kept whole.
  return room.substr(0, std::min(room.find('\0'), room.size()));
}

// The address as text: an IPv4 address mapped into IPv6 in its own form.
std::string_view IpText(std::string_view record, WwivIpText& text) {
  const std::string_view bytes = record.substr(IpOffset, IpBytes);
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; })) return {};
  unsigned char address[IpBytes];
  std::memcpy(address, bytes.data(), IpBytes);
  constexpr unsigned char Mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  const bool v4 = std::memcmp(address, Mapped, sizeof Mapped) == 0;
  if (!dos::AddressText(v4 ? address + sizeof Mapped : address, v4, text.data(), text.size())) return {};
  return std::string_view(text.data());
}

}  // namespace

WwivRecordState ParseWwivRecord(std::string_view record, BaseUser& fields, WwivIpText& ip_text) {
  // This also clears UserNumber, so NextBlock sets it after the call.
  fields = BaseUser{};
  // The fixed offsets below rely on this length.
  if (record.size() < WwivRecordSize) return WwivRecordState::NoUser;
  const std::string_view name = Text(record, NameField);
  if (name.empty()) return WwivRecordState::NoUser;
  // Only bit 0 counts: 0x02 is still a user, 0x03 is deleted.
  if (static_cast<unsigned char>(record[InactOffset]) & DeletedBit) return WwivRecordState::Deleted;
  fields.Name = name;
  fields.RealName = Text(record, RealNameField);
  fields.Phone = Text(record, PhoneField);
  fields.Address = Text(record, AddressField);
  fields.Location = Text(record, CityField);
  fields.Email = Text(record, EmailField);
  fields.Ip = IpText(record, ip_text);
  return WwivRecordState::User;
}

bool IsWwivUserList(std::string_view head, std::size_t size) {
  // Zero needs its own test, since 0 % 1024 is 0; 2048 passes, 1500 leaves 476 and fails.
  if (size == 0 || size % WwivRecordSize != 0 || head.size() < WwivRecordSize) return false;
  const std::string_view first = head.substr(0, WwivRecordSize);
  return std::all_of(first.begin(), first.end(), [](char c) { return c == '\0'; });
}
