/*
 * Turns the users of a base into a file of fixed records whose position follows from the user
 * number. The base is opened first, then the target is resolved and tested, and the temporary list
 * is created last, so an earlier refusal leaves no temporary file. Each user then passes from
 * Next() through one record buffer into NewList, which writes in batches and replaces the old list
 * only after the base ended without a fault.
 */
#include "app/user_base/user_list_import.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/user_base/host_path.h"
#include "app/user_base/list_place.h"
#include "app/user_base/user_record.h"
#include "platform/dos/temp_names.h"

namespace {

constexpr std::size_t RecordSize = UserRecordSize;
constexpr std::int32_t HighestUserNumber = 32767;
constexpr std::size_t RecordsPerWrite = 256;

// The list being written under its temporary name; removed unless it was
// put in place.
class NewList {
 public:
  // target_ is copied before the move because it is declared before file_; with the two members
  // swapped it would be copied from a string already moved from.
  NewList(std::string target) : target_(target), file_(std::move(target)) {}

  bool Create(std::string& reason) { return Succeeded(file_.Create(), reason); }
  bool Replaces(const std::string& path) const { return file_.Replaces(path); }

  bool Add(const unsigned char* record, std::string& reason) {
    pending_.insert(pending_.end(), record, record + RecordSize);
    // Below 256 pending records nothing is written, so a write error shows up at the record that
    // fills the batch, or in Place().
    return pending_.size() < RecordSize * RecordsPerWrite || WritePending(reason);
  }

  // The records still pending are written before the rename; without that the end of the list
  // would be lost.
  bool Place(std::string& reason) { return WritePending(reason) && Succeeded(file_.Place(), reason); }

 private:
  bool WritePending(std::string& reason) {
    if (!Succeeded(file_.Write(pending_.data(), pending_.size()), reason)) return false;
    pending_.clear();
    return true;
  }
  bool Succeeded(int err, std::string& reason) {
    if (err == 0) return true;
    using Step = dos::ReplacingFile::Step;
    std::string what;
    std::string path = file_.TempName();
    switch (file_.FailedStep()) {
      case Step::Create:
        what = "cannot create";
        break;
      case Step::Permissions:
        what = "cannot set the permissions of";
        break;
      case Step::Write:
        what = "cannot write";
        break;
      case Step::Flush:
        what = "cannot flush";
        break;
      case Step::Close:
        what = "cannot close";
        break;
      case Step::Rename:
        what = "cannot rename the new list to";
        path = target_;
        break;
    }
    reason = what + " " + path + ": " + std::strerror(err);
    return false;
  }

  std::string target_;
  dos::ReplacingFile file_;
  std::vector<unsigned char> pending_;
};

}  // namespace

bool ImportUserList(const UserBaseSource& source, std::string_view list_path, ImportSummary& summary,
                    std::string& reason) {
  summary = ImportSummary{};
  summary.Fields = FieldsKept(source.Format);
  std::unique_ptr<UserBase> base = OpenUserBase(source, reason);
  if (!base) return false;
  std::string target;
  if (!HostPathOf(list_path, target, reason)) return false;
  NewList list(target);
  std::string source_path;
  std::string unresolved;
  if (!HostPathOf(source.Path, source_path, unresolved)) source_path.clear();
  reason = RefusedListPlace(list_path, target, {source_path, "user base", "the import"});
  if (!reason.empty()) return false;
  if (!list.Create(reason)) return false;

  unsigned char record[RecordSize];
  std::int32_t written = 0;  // the user number of the last record written
  BaseUser user;
  while (base->Next(user)) {
    if (user.UserNumber < 1 || user.UserNumber > HighestUserNumber) {
      reason = "user #" + std::to_string(user.UserNumber) + " does not fit a user.lst (numbers 1 to 32767)";
      return false;
    }
    // Records are appended, so the numbers must rise strictly; a duplicate or a step back has no
    // place left in the file.
    if (user.UserNumber <= written) {
      reason = "user #" + std::to_string(user.UserNumber) + " comes after user #" + std::to_string(written);
      return false;
    }
    // Fills the gap so that user n lands in record n - 1: with written at 2 and user 5 next,
    // blanks 3 and 4 are added and user 5 becomes record 4.
    while (written + 1 < user.UserNumber) {
      std::memset(record, 0, RecordSize);
      user_record::PutFieldNumber(record, static_cast<std::int16_t>(++written));
      if (!list.Add(record, reason)) return false;
      ++summary.BlankRecords;
    }
    // PutFieldText() leaves the bytes after a text alone, so without the clearing a short name
    // would be followed by the rest of a longer one before it.
    std::memset(record, 0, RecordSize);
    user_record::PutFieldText(record, user_record::Name, user.Name);
    user_record::PutFieldText(record, user_record::RealName, user.RealName);
    user_record::PutFieldText(record, user_record::Address, user.Address);
    user_record::PutFieldText(record, user_record::Phone, user.Phone);
    user_record::PutFieldNumber(record, static_cast<std::int16_t>(user.UserNumber));
    written = user.UserNumber;
    if (!list.Add(record, reason)) return false;
    ++summary.Users;
  }
  // Next() also returns false when the reading stopped early, so the fault is looked at before a
  // partial list could replace the old one.
  if (!base->Fault().empty()) {
    reason = "cannot read " + source.Path + " in full: " + base->Fault();
    return false;
  }
  return list.Place(reason);
}
