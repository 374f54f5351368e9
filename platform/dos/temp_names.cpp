#include "platform/dos/temp_names.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/errors.h"
#include "platform/dos/full_write.h"
#include "platform/dos/open_retrying.h"
#include "platform/dos/temp_names_testing.h"

namespace dos {

namespace {

// The names of the temporary files not yet placed, where a signal handler
// may read them: a slot is taken, its name written, and only then marked
// ready; it is unmarked before it is given back.
struct UnplacedSlot {
  std::atomic<bool> Taken{false};
  std::atomic<bool> Ready{false};
  char Path[PATH_MAX] = {};
};
constexpr int UnplacedSlots = 8;
UnplacedSlot unplaced[UnplacedSlots];

int NoteUnplaced(const std::string& temp) {
  if (temp.size() >= PATH_MAX) return -1;
  for (int i = 0; i < UnplacedSlots; ++i) {
    if (unplaced[i].Taken.exchange(true)) continue;
    std::memcpy(unplaced[i].Path, temp.c_str(), temp.size() + 1);
    unplaced[i].Ready.store(true);
    return i;
  }
  return -1;
}

void (*after_temp_created)() = nullptr;

// The signals that stop a tool at once (its handler removes the unplaced
// files), held back while a file is created and not yet noted.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal_number);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

void ForgetUnplaced(int& slot) {
  if (slot < 0) return;
  unplaced[slot].Ready.store(false);
  unplaced[slot].Taken.store(false);
  slot = -1;
}

}  // namespace

void RemoveUnplacedTempFiles() {
  for (UnplacedSlot& slot : unplaced)
    if (slot.Ready.load()) unlink(slot.Path);
}

int OpenTempBeside(const std::string& path, std::string& temp) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // For /srv/bbs/USERS.DAT the template is /srv/bbs/.USERS.DAT.XXXXXX, whose X's mkostemp replaces
  // in place. The shared directory matters because links and renames cannot cross file systems.
  temp = dir + "." + base + ".XXXXXX";
  return mkostemp(temp.data(), O_CLOEXEC);
}

int OpenTempForNew(std::string_view dos_name, HostPath& host, std::string& temp, int& fd) {
  host = Resolve(dos_name);
  if (host.error != 0) return host.error;
  if (host.exists) return FileExistsError;
  fd = OpenTempBeside(host.path, temp);
  if (fd < 0) return FromErrno(errno);
  return NoError;
}

mode_t NewFileMode() {
  // umask can be read only by setting it, so the old mask is put back at once. A mask of 022 gives
  // mode 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

int LinkWithoutReplacing(const std::string& temp, const std::string& path) {
  if (link(temp.c_str(), path.c_str()) == 0) return NoError;
  // Where hard links are not to be had, a rename that never replaces
  // gives the same all-or-nothing appearance.
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) return FromErrno(errno);
    return NoError;
  }
  return FromErrno(errno);
}

void SyncDirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const int dir_fd = OpenRetrying(dir, O_RDONLY | O_DIRECTORY);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    ::close(dir_fd);
  }
}

bool ReplacingFile::Replaces(const std::string& other) const {
  struct stat mine {};
  struct stat theirs {};
  if (::stat(path_.c_str(), &mine) != 0 || ::stat(other.c_str(), &theirs) != 0) return false;
  return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (created_ && !placed_) unlink(temp_.c_str());
  ForgetUnplaced(slot_);
}

int ReplacingFile::Failed(Step step, int err) {
  failed_ = step;
  return err;
}

void SetAfterTempCreatedForTest(void (*hook)()) { after_temp_created = hook; }

int ReplacingFile::Create() {
  {
    // A signal that comes as the file is made finds its name noted.
    const StopSignalsHeld held;
    fd_ = OpenTempBeside(path_, temp_);
    if (fd_ < 0) return Failed(Step::Create, errno);
    created_ = true;
    if (after_temp_created != nullptr) after_temp_created();
    slot_ = NoteUnplaced(temp_);
  }
  struct stat old {};
  const bool replaces = stat(path_.c_str(), &old) == 0;
  // The old file's owner and group where this process may give them (root
  // making a board's list): the board still reads its list as itself.
  // Before the mode, which a change of owner would clear of its set-id bits.
  if (replaces && (old.st_uid != geteuid() || old.st_gid != getegid())) {
    [[maybe_unused]] const int kept = fchown(fd_, old.st_uid, old.st_gid);
  }
  const mode_t mode = replaces ? old.st_mode & 07777 : NewFileMode();
  if (fchmod(fd_, mode) != 0) return Failed(Step::Permissions, errno);
  return 0;
}

int ReplacingFile::Write(const void* data, std::size_t size) {
  if (WriteFully(fd_, data, size) != NoError) return Failed(Step::Write, errno);
  return 0;
}

int ReplacingFile::Place() {
  if (fsync(fd_) != 0) return Failed(Step::Flush, errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Failed(Step::Close, errno);
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) return Failed(Step::Rename, errno);
  placed_ = true;
  ForgetUnplaced(slot_);
  SyncDirectoryOf(path_);
  return 0;
}

}  // namespace dos
