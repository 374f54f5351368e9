#include "app/user_list.h"

#include <array>
#include <string_view>

#include "app/check_run.h"
#include "kit/session/node_use.h"
#include "kit/session/session_state.h"
#include "kit/session/text_helpers.h"
#include "kit/terminal/output.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/dos/ascii.h"
#include "platform/process/termination.h"

NewUserData NewUser;

namespace {

// Where each field lies in a record, and how much room it has.
constexpr std::size_t NameOffset = 0;
constexpr std::size_t NameRoom = 37;
constexpr std::size_t RealNameOffset = 37;
constexpr std::size_t RealNameRoom = 37;
constexpr std::size_t AddressOffset = 74;
constexpr std::size_t AddressRoom = 145;
constexpr std::size_t PhoneOffset = 219;
constexpr std::size_t PhoneRoom = 245;
constexpr std::size_t UserNumberOffset = 464;

using RecordBytes = std::array<unsigned char, UserRecordSize>;

// The length of a text field; a length that runs past the field's room is
// taken as the room, so nothing beyond the field is read.
std::size_t FieldLength(const unsigned char* bytes, std::size_t offset, std::size_t room) {
  const std::size_t length = bytes[offset];
  return length > room - 1 ? room - 1 : length;
}

Text255 FieldText(const unsigned char* bytes, std::size_t offset, std::size_t room) {
  return Text255(std::string_view(reinterpret_cast<const char*>(bytes + offset + 1), FieldLength(bytes, offset, room)));
}

// True when NameCase of the field equals `key`, which is already passed
// through NameCase: the comparison of names, made in place, character by
// character, without copying the field. NameCase keeps a text's length, so
// fields of another length never match.
bool FieldMatches(const unsigned char* bytes, std::size_t offset, std::size_t room, std::string_view key) {
  const std::size_t length = FieldLength(bytes, offset, room);
  if (length != key.size()) return false;
  const unsigned char* chars = bytes + offset + 1;
  for (std::size_t i = 0; i < length; ++i) {
    char c = static_cast<char>(chars[i]);
    const bool word_start = i == 0 || chars[i - 1] == ' ' || chars[i - 1] == '-';
    c = word_start ? dos::UpCase(c) : dos::LowCase(c);
    if (c != key[i]) return false;
  }
  return true;
}

std::int16_t FieldNumber(const unsigned char* bytes, std::size_t offset) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[offset]) |
                                   static_cast<std::uint16_t>(bytes[offset + 1] << 8));
}

// The user list as a file of records; false when it cannot be opened, which
// the run notes so the sysop learns the new user was not checked.
bool OpenList(dos::RecordFile& list) {
  if (list.TryOpen() == 0) return true;
  Run.UserListUnreadable = true;
  return false;
}

struct DuplicateKind {
  std::string_view SysopText;
  std::string_view CallerText;
  std::uint8_t CallerColour;
};

constexpr DuplicateKind RealNameDuplicate{" - Duplicate REAL Name New User#", "You are already on here as User#", 12};
constexpr DuplicateKind PhoneDuplicate{" - Duplicate Phone Number New User#",
                                       "You used the same phone number as User#", 14};
constexpr DuplicateKind AddressDuplicate{" - Duplicate Address New User#", "You used the same address as User#", 15};

void ReportDuplicate(const DuplicateKind& kind, const UserListRecord& record) {
  dos::TextFile message(Run.MessageFileName);
  message.Append();
  message.WriteLine(Cat({NameCase(Session.UserName), kind.SysopText, NumberText(record.UserNumber), " & User#",
                         NumberText(NewUser.NewUserNumber)}));
  ColourLine(kind.CallerColour, Cat({kind.CallerText, NumberText(record.UserNumber), " ", record.Name}));
  ColourLine(13, Cat({"Informing ", NameCase(Session.SysopName)}));
  NewLine();
  message.Close();
  Run.FindingReported = true;
}

bool AllowedNameCharacter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

void ReportIllegalCharacter() {
  ColourLine(13, "You used illegal charactors in your User Name!");
  ColourLine(13, "Only the letters A through Z and numbers 0 to 9 are allowed");
  dos::TextFile message(Run.MessageFileName);
  message.Append();
  message.WriteLine(Cat({NameCase(Session.UserName), " - Illegal Charactors in Username."}));
  NewLine();
  message.Close();
  Run.FindingReported = true;
  Run.IllegalNameFound = true;
}

}  // namespace

UserListRecord DecodeUserRecord(const unsigned char* bytes) {
  UserListRecord record;
  record.Name = FieldText(bytes, NameOffset, NameRoom);
  record.RealName = FieldText(bytes, RealNameOffset, RealNameRoom);
  record.Address = FieldText(bytes, AddressOffset, AddressRoom);
  record.Phone = FieldText(bytes, PhoneOffset, PhoneRoom);
  record.UserNumber = FieldNumber(bytes, UserNumberOffset);
  return record;
}

void FindNewUser() {
  NewUser = NewUserData{};
  Run.UserListUnreadable = false;
  dos::RecordFile list(UserListName(), UserRecordSize);
  if (!OpenList(list)) return;

  const Text255 key = NameCase(Session.UserLastName == "." ? Session.UserFirstName.View() : Session.UserName.View());
  RecordBytes bytes;
  while (!list.Eof()) {
    list.Read(bytes.data());
    if (FieldMatches(bytes.data(), NameOffset, NameRoom, key)) {
      const UserListRecord record = DecodeUserRecord(bytes.data());
      NewUser.NewRealName = record.RealName;
      NewUser.NewAddress = record.Address;
      NewUser.NewPhone = record.Phone;
      NewUser.NewUserNumber = record.UserNumber;
      list.Close();
      return;
    }
  }
  list.Close();
  ColourLine(12, "Um.. you're not in the userfile");
  // The run ends here, so the door is given free again.
  ReleaseInUse();
  proc::EndProcess(0);
}

void CheckDuplicates() {
  Run.FindingReported = false;
  dos::RecordFile list(UserListName(), UserRecordSize);
  if (!OpenList(list)) return;

  const Text255 real_name = NameCase(NewUser.NewRealName);
  const Text255 phone = NameCase(NewUser.NewPhone);
  const Text255 address = NameCase(NewUser.NewAddress);
  RecordBytes bytes;
  while (!list.Eof()) {
    list.Read(bytes.data());
    // The user-number test keeps the new user's own record out.
    if (FieldNumber(bytes.data(), UserNumberOffset) == NewUser.NewUserNumber) continue;
    const bool same_real_name = FieldMatches(bytes.data(), RealNameOffset, RealNameRoom, real_name);
    const bool same_phone = FieldMatches(bytes.data(), PhoneOffset, PhoneRoom, phone);
    const bool same_address = FieldMatches(bytes.data(), AddressOffset, AddressRoom, address);
    if (!same_real_name && !same_phone && !same_address) continue;
    const UserListRecord record = DecodeUserRecord(bytes.data());
    if (same_real_name) ReportDuplicate(RealNameDuplicate, record);
    if (same_phone) ReportDuplicate(PhoneDuplicate, record);
    if (same_address) ReportDuplicate(AddressDuplicate, record);
  }
  list.Close();
}

void CheckNameCharacters() {
  Run.IllegalNameFound = false;
  ColourLine(13, "Checking for Illegal ASCII charactors in your name.");
  dos::RecordFile list(UserListName(), UserRecordSize);
  if (!OpenList(list)) return;

  // User number n is kept as record n - 1; a number below 1 designates no
  // record, and reading it fails as a read past the end does.
  if (NewUser.NewUserNumber < 1) proc::IoCheck(dos::ReadPastEnd);
  list.Seek(static_cast<std::uint32_t>(NewUser.NewUserNumber - 1));
  RecordBytes bytes;
  list.Read(bytes.data());
  const UserListRecord record = DecodeUserRecord(bytes.data());
  for (std::size_t i = 0; i < record.Name.size(); ++i) {
    if (!AllowedNameCharacter(static_cast<unsigned char>(record.Name[i]))) ReportIllegalCharacter();
  }
  list.Close();
}
