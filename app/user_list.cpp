#include "app/user_list.h"

#include <array>
#include <string_view>

#include "app/check_run.h"
#include "kit/session/exit_codes.h"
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

namespace field = user_record;

using RecordBytes = std::array<unsigned char, UserRecordSize>;

Text255 FieldText(const unsigned char* bytes, const UserRecordField& f) {
  return Text255(field::FieldText(bytes, f));
}

// True when NameCase of the field equals `key`, which is already passed
// through NameCase: the comparison of names, made in place, character by
// character, without copying the field. NameCase keeps a text's length, so
// fields of another length never match.
bool FieldMatches(const unsigned char* bytes, const UserRecordField& f, std::string_view key) {
  const std::size_t length = field::FieldLength(bytes, f);
  if (length != key.size()) return false;
  const unsigned char* chars = bytes + f.Offset + 1;
  for (std::size_t i = 0; i < length; ++i) {
    char c = static_cast<char>(chars[i]);
    const bool word_start = i == 0 || chars[i - 1] == ' ' || chars[i - 1] == '-';
    c = word_start ? dos::UpCase(c) : dos::LowCase(c);
    if (c != key[i]) return false;
  }
  return true;
}

// The user list as a file of records; false when it cannot be opened, which
// the run notes so the sysop learns the new user was not checked.
bool OpenList(dos::RecordFile& list) {
  if (list.TryOpen() == 0) return true;
  Check.UserListUnreadable = true;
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
  dos::TextFile message(Check.MessageFileName);
  message.Append();
  message.WriteLine(Cat({NameCase(Session.UserName), kind.SysopText, NumberText(record.UserNumber), " & User#",
                         NumberText(NewUser.NewUserNumber)}));
  ColourLine(kind.CallerColour, Cat({kind.CallerText, NumberText(record.UserNumber), " ", record.Name}));
  ColourLine(13, Cat({"Informing ", NameCase(Session.SysopName)}));
  NewLine();
  message.Close();
  Check.FindingReported = true;
  ++Check.FindingCount;
}

bool AllowedNameCharacter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

void ReportIllegalCharacter() {
  ColourLine(13, "You used illegal charactors in your User Name!");
  ColourLine(13, "Only the letters A through Z and numbers 0 to 9 are allowed");
  dos::TextFile message(Check.MessageFileName);
  message.Append();
  message.WriteLine(Cat({NameCase(Session.UserName), " - Illegal Charactors in Username."}));
  NewLine();
  message.Close();
  Check.FindingReported = true;
  Check.IllegalNameFound = true;
  ++Check.FindingCount;
}

}  // namespace

UserListRecord DecodeUserRecord(const unsigned char* bytes) {
  UserListRecord record;
  record.Name = FieldText(bytes, field::Name);
  record.RealName = FieldText(bytes, field::RealName);
  record.Address = FieldText(bytes, field::Address);
  record.Phone = FieldText(bytes, field::Phone);
  record.UserNumber = field::FieldNumber(bytes, field::UserNumber);
  return record;
}

void FindNewUser() {
  NewUser = NewUserData{};
  Check.UserListUnreadable = false;
  dos::RecordFile list(UserListName(), UserRecordSize);
  if (!OpenList(list)) return;

  const Text255 key = NameCase(Session.UserLastName == "." ? Session.UserFirstName.View() : Session.UserName.View());
  RecordBytes bytes;
  while (!list.Eof()) {
    list.Read(bytes.data());
    if (FieldMatches(bytes.data(), field::Name, key)) {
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
  proc::EndProcess(exit_code::Normal);
}

void CheckDuplicates() {
  Check.FindingReported = false;
  dos::RecordFile list(UserListName(), UserRecordSize);
  if (!OpenList(list)) return;

  const Text255 real_name = NameCase(NewUser.NewRealName);
  const Text255 phone = NameCase(NewUser.NewPhone);
  const Text255 address = NameCase(NewUser.NewAddress);
  RecordBytes bytes;
  while (!list.Eof()) {
    list.Read(bytes.data());
    // The user-number test keeps the new user's own record out.
    if (field::FieldNumber(bytes.data(), field::UserNumber) == NewUser.NewUserNumber) continue;
    const bool same_real_name = FieldMatches(bytes.data(), field::RealName, real_name);
    const bool same_phone = FieldMatches(bytes.data(), field::Phone, phone);
    const bool same_address = FieldMatches(bytes.data(), field::Address, address);
    if (!same_real_name && !same_phone && !same_address) continue;
    const UserListRecord record = DecodeUserRecord(bytes.data());
    if (same_real_name) ReportDuplicate(RealNameDuplicate, record);
    if (same_phone) ReportDuplicate(PhoneDuplicate, record);
    if (same_address) ReportDuplicate(AddressDuplicate, record);
  }
  list.Close();
}

void CheckNameCharacters() {
  Check.IllegalNameFound = false;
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
