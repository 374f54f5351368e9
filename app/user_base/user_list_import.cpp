#include "app/user_base/user_list_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/user_base/host_path.h"
#include "app/user_base/user_record.h"
#include "platform/dos/full_write.h"
#include "platform/dos/temp_names.h"

namespace {

constexpr std::size_t RecordSize = UserRecordSize;
constexpr std::int32_t HighestUserNumber = 32767;
constexpr std::size_t RecordsPerWrite = 256;

std::string Errno(std::string_view what, std::string_view path) {
  return std::string(what) + " " + std::string(path) + ": " + std::strerror(errno);
}

// The list being written under its temporary name; removed unless it was
// put in place.
class NewList {
 public:
  NewList(std::string target) : target_(std::move(target)) {}
  ~NewList() {
    if (fd_ >= 0) close(fd_);
    if (!placed_ && !temp_.empty()) unlink(temp_.c_str());
  }
  NewList(const NewList&) = delete;
  NewList& operator=(const NewList&) = delete;

  bool Create(std::string& reason) {
    fd_ = dos::OpenTempBeside(target_, temp_);
    if (fd_ < 0) {
      reason = Errno("cannot create", temp_);
      temp_.clear();
      return false;
    }
    // The old list's permissions, or a new file's.
    struct stat old {};
    const mode_t mode = stat(target_.c_str(), &old) == 0 ? old.st_mode & 07777 : dos::NewFileMode();
    if (fchmod(fd_, mode) != 0) {
      reason = Errno("cannot set the permissions of", temp_);
      return false;
    }
    return true;
  }

  bool Add(const unsigned char* record, std::string& reason) {
    pending_.insert(pending_.end(), record, record + RecordSize);
    return pending_.size() < RecordSize * RecordsPerWrite || WritePending(reason);
  }

  bool Place(std::string& reason) {
    if (!WritePending(reason)) return false;
    if (fsync(fd_) != 0) {
      reason = Errno("cannot flush", temp_);
      return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
      reason = Errno("cannot close", temp_);
      return false;
    }
    if (rename(temp_.c_str(), target_.c_str()) != 0) {
      reason = Errno("cannot rename the new list to", target_);
      return false;
    }
    placed_ = true;
    // The rename itself reaches the disk with the directory.
    const int dir = open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
    return true;
  }

 private:
  static std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
  }
  bool WritePending(std::string& reason) {
    if (dos::WriteFully(fd_, pending_.data(), pending_.size()) != 0) {
      reason = Errno("cannot write", temp_);
      return false;
    }
    pending_.clear();
    return true;
  }

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool placed_ = false;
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
  if (!list.Create(reason)) return false;

  unsigned char record[RecordSize];
  std::int32_t written = 0;  // the user number of the last record written
  BaseUser user;
  while (base->Next(user)) {
    if (user.UserNumber < 1 || user.UserNumber > HighestUserNumber) {
      reason = "user #" + std::to_string(user.UserNumber) + " does not fit a user.lst (numbers 1 to 32767)";
      return false;
    }
    if (user.UserNumber <= written) {
      reason = "user #" + std::to_string(user.UserNumber) + " comes after user #" + std::to_string(written);
      return false;
    }
    while (written + 1 < user.UserNumber) {
      std::memset(record, 0, RecordSize);
      user_record::PutFieldNumber(record, static_cast<std::int16_t>(++written));
      if (!list.Add(record, reason)) return false;
      ++summary.BlankRecords;
    }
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
  if (!base->Fault().empty()) {
    reason = "cannot read " + source.Path + " in full: " + base->Fault();
    return false;
  }
  return list.Place(reason);
}
