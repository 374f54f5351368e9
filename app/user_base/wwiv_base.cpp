#include "app/user_base/wwiv_base.h"

#include <cerrno>
#include <cstring>
#include <span>
#include <vector>

#include "app/user_base/host_path.h"
#include "app/user_base/wwiv_record.h"
#include "platform/dos/sequential_file.h"
#include "platform/process/termination.h"

namespace {

// Records per read: 64 KiB.
constexpr std::size_t BlockRecords = 64;

class WwivBase final : public UserBase {
 public:
  explicit WwivBase(std::unique_ptr<dos::SequentialFile> file)
      : file_(std::move(file)), buffer_(WwivRecordSize * BlockRecords), ip_texts_(BlockRecords) {}
  WwivBase(const WwivBase&) = delete;
  WwivBase& operator=(const WwivBase&) = delete;

  // The users of the next records read, decoded in place, so the texts stay
  // valid until the next call.
  std::span<const BaseUser> NextBlock() override {
    users_.clear();
    while (users_.empty()) {
      // A signal that asks the door to end ends it between two reads.
      proc::EndIfSignalled();
      if (at_end_) return {};
      const std::size_t got = Fill();
      for (std::size_t at = 0; at < got; at += WwivRecordSize, ++position_) {
        const std::size_t length = got - at < WwivRecordSize ? got - at : WwivRecordSize;
        if (position_ == 0) continue;
        WwivIpText& ip = ip_texts_[users_.size()];
        BaseUser& user = users_.emplace_back();
        if (ParseWwivRecord(std::string_view(buffer_.data() + at, length), user, ip) != WwivRecordState::User) {
          users_.pop_back();
          continue;
        }
        user.UserNumber = static_cast<std::int32_t>(position_);
      }
    }
    return users_;
  }

 private:
  // Reads until the buffer is full or the file ends; what was read. A last
  // record cut short comes at the end of the last read.
  std::size_t Fill() {
    const std::size_t fill = file_->Fill(buffer_.data(), buffer_.size());
    at_end_ = file_->AtEnd();
    if (!file_->Fault().empty()) fault_ = file_->Fault();
    return fill;
  }

  std::unique_ptr<dos::SequentialFile> file_;
  std::vector<char> buffer_;
  std::vector<WwivIpText> ip_texts_;
  std::vector<BaseUser> users_;
  bool at_end_ = false;
  std::uint32_t position_ = 0;
};

}  // namespace

std::unique_ptr<UserBase> OpenWwivBase(std::string_view path, std::string& reason) {
  std::unique_ptr<dos::SequentialFile> file = OpenBaseFile(path, reason);
  if (!file) return nullptr;
  // Record 0 is empty in every user.lst WWIV writes: another file in its
  // place (a user.lst of 585-byte records named as wwiv:) would give only
  // false users.
  char head[WwivRecordSize];
  const std::int64_t got = file->ReadAt(head, sizeof head, 0);
  if (got < 0) {
    reason = "cannot read " + std::string(path) + ": " + std::strerror(errno);
    return nullptr;
  }
  if (got > 0 && !IsWwivUserList(std::string_view(head, static_cast<std::size_t>(got)), WwivRecordSize)) {
    reason = std::string(path) + " is not WWIV's user.lst: its first 1024 bytes are not all zeros";
    return nullptr;
  }
  return std::make_unique<WwivBase>(std::move(file));
}

bool IsWwivUserListFile(const std::string& path) {
  dos::SequentialFile file;
  if (file.Open(path) != 0) return false;
  const std::int64_t size = file.Size();
  char head[WwivRecordSize];
  const std::size_t got = size < 0 ? 0 : file.Fill(head, sizeof head);
  return IsWwivUserList(std::string_view(head, got), static_cast<std::size_t>(size < 0 ? 0 : size));
}
