#include "app/user_base/synchronet_base.h"

#include <cstring>
#include <span>
#include <vector>

#include "app/user_base/host_path.h"
#include "app/user_base/synchronet_record.h"
#include "platform/dos/ascii.h"
#include "platform/dos/sequential_file.h"
#include "platform/process/termination.h"

namespace {

// Records per read.
constexpr std::size_t BlockRecords = 64;

bool EndsInDat(std::string_view path) {
  return path.size() >= 4 && dos::SameIgnoringCase(path.substr(path.size() - 4), ".dat");
}

class SynchronetBase final : public UserBase {
 public:
  SynchronetBase(std::unique_ptr<dos::SequentialFile> file, bool user_dat)
      : file_(std::move(file)),
        user_dat_(user_dat),
        record_size_(user_dat ? UserDatRecordSize : UserTabLineSize),
        buffer_(record_size_ * BlockRecords) {}
  SynchronetBase(const SynchronetBase&) = delete;
  SynchronetBase& operator=(const SynchronetBase&) = delete;

  // The users of the next records read, decoded in place: a block is one
  // buffer's worth of records, so the texts stay valid until the next call.
  std::span<const BaseUser> NextBlock() override {
    users_.clear();
    while (users_.empty()) {
      // A signal that asks the door to end ends it between two reads, however
      // long the base (a sparse file of 50 GB has no user in any block).
      proc::EndIfSignalled();
      if (at_end_ && pos_ >= fill_) {
        // Records of which not one is a user or a deleted user's are no
        // Synchronet base at all (random bytes): said, not taken for a
        // board without users.
        if (position_ > 0 && users_and_deleted_ == 0 && fault_.empty()) {
          fault_ = "none of its " + std::to_string(position_) + " records is a Synchronet user's";
        }
        return {};
      }
      if (!at_end_) Refill();
      std::string_view record;
      while (NextRecord(record)) {
        ++position_;
        BaseUser& user = users_.emplace_back();
        const SynchronetRecordState state =
            user_dat_ ? ParseUserDatRecord(record, user) : ParseUserTabLine(record, position_, user);
        if (state != SynchronetRecordState::NoUser) ++users_and_deleted_;
        if (state != SynchronetRecordState::User) {
          users_.pop_back();
          continue;
        }
        user.UserNumber = static_cast<std::int32_t>(position_);
      }
    }
    return users_;
  }

 private:
  // The next record's bytes among those read; at the end of the file a last
  // record cut short is given as it is (and is no user). False when the
  // buffer holds no whole record more (and the file has not ended).
  bool NextRecord(std::string_view& record) {
    if (pos_ >= fill_) return false;
    if (fill_ - pos_ < record_size_ && !at_end_) return false;
    const std::size_t length = fill_ - pos_ < record_size_ ? fill_ - pos_ : record_size_;
    record = std::string_view(buffer_.data() + pos_, length);
    pos_ += length;
    return true;
  }

  // Moves what is left to the front and reads until the buffer is full or
  // the file ends.
  void Refill() {
    const std::size_t left = fill_ - pos_;
    if (left > 0) std::memmove(buffer_.data(), buffer_.data() + pos_, left);
    pos_ = 0;
    fill_ = left;
    fill_ += file_->Fill(buffer_.data() + fill_, buffer_.size() - fill_);
    at_end_ = file_->AtEnd();
    if (!file_->Fault().empty()) fault_ = file_->Fault();
  }

  std::unique_ptr<dos::SequentialFile> file_;
  bool user_dat_;
  std::size_t record_size_;
  std::vector<char> buffer_;
  std::vector<BaseUser> users_;
  std::size_t pos_ = 0;
  std::size_t fill_ = 0;
  bool at_end_ = false;
  std::uint32_t position_ = 0;
  std::uint64_t users_and_deleted_ = 0;
};

}  // namespace

std::unique_ptr<UserBase> OpenSynchronetBase(std::string_view path, std::string& reason) {
  std::unique_ptr<dos::SequentialFile> file = OpenBaseFile(path, reason);
  if (!file) return nullptr;
  return std::make_unique<SynchronetBase>(std::move(file), EndsInDat(path));
}
