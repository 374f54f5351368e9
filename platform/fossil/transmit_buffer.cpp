#include "platform/fossil/transmit_buffer.h"

#include <algorithm>
#include <atomic>

#include "platform/process/quiet_thread.h"
#include "platform/process/termination.h"

namespace fossil {

namespace {

// Shared by all buffers and read again at each check, so a new limit also reaches a wait already
// under way.
std::atomic<std::int64_t> stall_limit_ms{60000};

std::chrono::milliseconds StallLimit() { return std::chrono::milliseconds(stall_limit_ms.load()); }

constexpr int WritablePollMs = 100;
constexpr auto WaitSlice = std::chrono::milliseconds(WritablePollMs);

// A wait for room takes a pending break, as every wait of the platform
// does: the caller may never make room again.
void TakeBreak(std::unique_lock<std::mutex>& lock) {
  if (!proc::BreakPending()) return;
  // The writer needs the mutex to go on, so it is not held during the poll. A wake-up missed
  // meanwhile costs Put at most one slice.
  lock.unlock();
  proc::PollBreak();
  lock.lock();
}

}  // namespace

void TransmitBuffer::SetStallLimit(std::chrono::milliseconds limit) { stall_limit_ms = limit.count(); }

TransmitBuffer::TransmitBuffer(Line& line) : line_(line) {}

TransmitBuffer::~TransmitBuffer() { DiscardAndStop(); }

void TransmitBuffer::Start() {
  // Break and hang-up are noticed by the main program.
  writer_ = proc::StartQuietThread([this] { Run(); });
}

// Call with mutex_ held. A hang-up becomes dead_ here, and dead_ is never reset.
bool TransmitBuffer::DeadLocked() {
  if (!dead_ && proc::HangupSeen()) {
    dead_ = true;
    pending_.clear();
    room_.notify_all();
  }
  return dead_;
}

TransmitBuffer::Clock::time_point TransmitBuffer::StallSince() const { return progress_; }

bool TransmitBuffer::Put(const char* bytes, std::size_t count) {
  std::unique_lock lock(mutex_);
  // With 4095 bytes pending, two more wait until at least one has left. Each write moves progress_
  // and so the deadline, which lets a slow line take longer than the limit in all.
  while (!DeadLocked() && pending_.size() + count > Capacity) {
    TakeBreak(lock);
    const Clock::time_point give_up = StallSince() + StallLimit();
    if (Clock::now() >= give_up) return false;
    // In slices, so that a hang-up or a break during the wait is seen.
    room_.wait_until(lock, std::min(give_up, Clock::now() + WaitSlice));
  }
  if (dead_) return true;
  Append(bytes, count);
  return true;
}

void TransmitBuffer::PutIfRoom(const char* bytes, std::size_t count) {
  std::lock_guard lock(mutex_);
  if (DeadLocked() || pending_.size() + count > Capacity) return;
  Append(bytes, count);
}

void TransmitBuffer::Append(const char* bytes, std::size_t count) {
  bool was_empty = pending_.empty();
  // Without this restart, the idle time before the first byte would count as a stall.
  if (was_empty) progress_ = Clock::now();
  pending_.append(bytes, count);
  // The writer wants to hear of the first byte and of enough to write at once.
  if (was_empty || (pending_.size() >= GatherBelow && pending_.size() - count < GatherBelow)) work_.notify_one();
}

bool TransmitBuffer::Room() {
  std::lock_guard lock(mutex_);
  // A dead line reports room, because Put then drops the bytes without waiting.
  return DeadLocked() || pending_.size() + 2 <= Capacity;
}

bool TransmitBuffer::Empty() {
  std::lock_guard lock(mutex_);
  return DeadLocked() || pending_.empty();
}

bool TransmitBuffer::Stalled() {
  std::lock_guard lock(mutex_);
  return !DeadLocked() && !pending_.empty() && Clock::now() >= StallSince() + StallLimit();
}

void TransmitBuffer::MarkDead() {
  std::lock_guard lock(mutex_);
  dead_ = true;
  pending_.clear();
  room_.notify_all();
  work_.notify_all();
}

bool TransmitBuffer::Dead() {
  std::lock_guard lock(mutex_);
  return DeadLocked();
}

void TransmitBuffer::DrainAndStop() {
  {
    std::unique_lock lock(mutex_);
    draining_ = true;
    work_.notify_all();
    // Without a running writer nothing would empty the buffer, so there is no wait then.
    while (!DeadLocked() && !pending_.empty() && writer_.joinable()) {
      room_.wait_for(lock, std::chrono::milliseconds(WritablePollMs));
      // Counted from the last progress, not from this call.
      if (Clock::now() - progress_ >= DrainGiveUp) break;
    }
  }
  Stop();
}

void TransmitBuffer::DiscardAndStop() {
  {
    std::lock_guard lock(mutex_);
    pending_.clear();
    room_.notify_all();
  }
  Stop();
}

void TransmitBuffer::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    work_.notify_all();
  }
  // Joined with the mutex released, since Run must take it to see stop_. The joinable check lets
  // the destructor stop a buffer that is already stopped.
  if (writer_.joinable()) writer_.join();
}

void TransmitBuffer::Run() {
  std::string chunk;
  bool gather = true;  // the line took the last write whole
  std::unique_lock lock(mutex_);
  while (true) {
    work_.wait(lock, [this] { return stop_ || (!pending_.empty() && !dead_); });
    if (stop_) break;
    if (DeadLocked()) continue;
    // Bytes after a quiet spell go at once: the caller who waits for an
    // answer gets it without the gathering's delay.
    const bool in_a_burst = Clock::now() - last_write_ < GatherWait;
    if (gather && in_a_burst && pending_.size() < GatherBelow && !draining_) {
      work_.wait_for(lock, GatherWait, [this] { return stop_ || draining_ || pending_.size() >= GatherBelow; });
      if (stop_) break;
    }
    chunk = pending_;
    lock.unlock();
    std::size_t written = 0;
    IoResult result = line_.WriteAvailable(chunk.data(), chunk.size(), written);
    lock.lock();
    last_write_ = Clock::now();
    if (written > 0 && !dead_) {
      pending_.erase(0, std::min(written, pending_.size()));
      progress_ = Clock::now();
      room_.notify_all();
    }
    if (result == IoResult::Dead) {
      dead_ = true;
      pending_.clear();
      room_.notify_all();
      continue;
    }
    gather = (result == IoResult::Done);
    if (result == IoResult::WouldBlock) {
      lock.unlock();
      line_.WaitWritable(WritablePollMs);
      lock.lock();
    }
  }
}

}  // namespace fossil
