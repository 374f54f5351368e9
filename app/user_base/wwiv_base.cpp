#include "app/user_base/wwiv_base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <vector>

#include "app/user_base/host_path.h"
#include "app/user_base/wwiv_record.h"
#include "platform/dos/open_retrying.h"
#include "platform/process/termination.h"

namespace {

// Records per read: 64 KiB.
constexpr std::size_t BlockRecords = 64;

class WwivBase final : public UserBase {
 public:
  explicit WwivBase(int fd) : fd_(fd), buffer_(WwivRecordSize * BlockRecords), ip_texts_(BlockRecords) {}
  ~WwivBase() override { close(fd_); }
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
        WwivFields fields;
        WwivIpText& ip = ip_texts_[users_.size()];
        if (position_ == 0 ||
            ParseWwivRecord(std::string_view(buffer_.data() + at, length), fields, ip) != WwivRecordState::User)
          continue;
        BaseUser& user = users_.emplace_back();
        user.Name = fields.Name;
        user.RealName = fields.RealName;
        user.Address = fields.Address;
        user.Phone = fields.Phone;
        user.Email = fields.Email;
        user.Ip = fields.Ip;
        user.Location = fields.City;
        user.UserNumber = static_cast<std::int32_t>(position_);
      }
    }
    return users_;
  }

 private:
  // Reads until the buffer is full or the file ends; what was read. A last
  // record cut short comes at the end of the last read.
  std::size_t Fill() {
    std::size_t fill = 0;
    while (fill < buffer_.size()) {
      const ssize_t n = dos::ReadRetrying(fd_, buffer_.data() + fill, buffer_.size() - fill);
      if (n < 0) fault_ = std::string("read error: ") + std::strerror(errno);
      if (n <= 0) {
        at_end_ = true;
        break;
      }
      fill += static_cast<std::size_t>(n);
    }
    return fill;
  }

  int fd_;
  std::vector<char> buffer_;
  std::vector<WwivIpText> ip_texts_;
  std::vector<BaseUser> users_;
  bool at_end_ = false;
  std::uint32_t position_ = 0;
};

}  // namespace

std::unique_ptr<UserBase> OpenWwivBase(std::string_view path, std::string& reason) {
  std::string host;
  if (!HostPathOf(path, host, reason)) return nullptr;
  // Never waits in the open, and reads only a regular file: a FIFO or a
  // device in the base's place is an unreadable base.
  const int fd = dos::OpenRegularFile(host, O_RDONLY);
  if (fd < 0) {
    reason = "cannot open " + std::string(path) + ": " + dos::OpenFailureWords(host, errno);
    return nullptr;
  }
  // Record 0 is empty in every user.lst WWIV writes: another file in its
  // place (a user.lst of 585-byte records named as wwiv:) would give only
  // false users.
  char head[WwivRecordSize];
  ssize_t got;
  do {
    got = ::pread(fd, head, sizeof head, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    reason = "cannot read " + std::string(path) + ": " + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  if (got > 0 && !IsWwivUserList(std::string_view(head, static_cast<std::size_t>(got)), WwivRecordSize)) {
    reason = std::string(path) + " is not WWIV's user.lst: its first 1024 bytes are not all zeros";
    close(fd);
    return nullptr;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::make_unique<WwivBase>(fd);
}

bool IsWwivUserListFile(const std::string& path) {
  const int fd = dos::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st {};
  char head[WwivRecordSize];
  std::size_t got = 0;
  if (fstat(fd, &st) == 0) {
    while (got < sizeof head) {
      const ssize_t n = dos::ReadRetrying(fd, head + got, sizeof head - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  close(fd);
  return IsWwivUserList(std::string_view(head, got), static_cast<std::size_t>(st.st_size));
}
