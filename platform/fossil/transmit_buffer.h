// The output buffer of a port and the writer that drains it to the line,
// as a UART's interrupt drains a FOSSIL's buffer: a transmit only stores
// the character. After a quiet spell the first bytes go out at once; what
// follows them in quick succession the writer gathers and writes in one
// call, and it keeps the line going while the door does other work.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "platform/fossil/line.h"

namespace fossil {

class TransmitBuffer {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::size_t Capacity = 4096;
  // Fewer bytes than this pending within GatherWait of the last write: the
  // writer waits a moment for more.
  static constexpr std::size_t GatherBelow = 1024;
  static constexpr auto GatherWait = std::chrono::milliseconds(2);
  // No progress for this long while draining at the end: the rest is lost.
  static constexpr auto DrainGiveUp = std::chrono::seconds(5);

  explicit TransmitBuffer(Line& line);
  TransmitBuffer(const TransmitBuffer&) = delete;
  TransmitBuffer& operator=(const TransmitBuffer&) = delete;
  ~TransmitBuffer();

  void Start();

  // Stores bytes that go out together (a character, a doubled FFh, a
  // telnet answer), waiting for room. False when the caller has accepted
  // nothing for the stall limit. On a dead line the bytes are dropped. A
  // break pending while it waits is taken (proc::PollBreak).
  bool Put(const char* bytes, std::size_t count);
  // Stores the bytes if there is room now.
  void PutIfRoom(const char* bytes, std::size_t count);

  // Room for a character (a doubled one included) now; never waits, so a
  // status call answers at once even to a caller who takes nothing.
  bool Room();
  bool Empty();
  // Output is pending and the caller has taken none of it for the stall limit.
  bool Stalled();

  // The line is gone: everything pending and everything to come is dropped.
  void MarkDead();
  bool Dead();

  // Waits until everything is written, the line is gone, or the writer has
  // made no progress for a while; then stops the writer.
  void DrainAndStop();
  // Drops what is pending and stops the writer.
  void DiscardAndStop();

  // How long a transmit waits for a caller who takes nothing.
  static void SetStallLimit(std::chrono::milliseconds limit);

 private:
  void Run();
  void Append(const char* bytes, std::size_t count);
  bool DeadLocked();
  void Stop();
  Clock::time_point StallSince() const;

  Line& line_;
  std::mutex mutex_;
  std::condition_variable work_;  // bytes to write, or stop
  std::condition_variable room_;  // bytes written, or the line gone
  std::string pending_;           // the bytes written so far leave from the front
  bool dead_ = false;
  bool draining_ = false;
  bool stop_ = false;
  Clock::time_point progress_ = Clock::now();  // last write, or the buffer filling from empty
  Clock::time_point last_write_{};             // long ago until the first
  std::thread writer_;
};

}  // namespace fossil
