// A pipe through which one thread tells another that something happened (a
// target done, a cancel): a byte written for each event, its reading end
// watched by a wait beside the other descriptors, or waited on alone.
#pragma once

namespace proc {

class EventPipe {
 public:
  // Close-on-exec and non-blocking at both ends; when no pipe can be made,
  // the ends are -1, Tell does nothing and a wait only times out.
  EventPipe();
  ~EventPipe();
  EventPipe(const EventPipe&) = delete;
  EventPipe& operator=(const EventPipe&) = delete;

  // The end to watch.
  int ReadEnd() const { return ends_[0]; }
  // One event. Async-signal-safe; never blocks (a full pipe has told enough).
  void Tell() const;
  // Takes every event told so far, so that the next wait sleeps again.
  void Drain() const;
  // Waits up to `timeout_ms` of real time for an event: whether one came.
  bool WaitMs(int timeout_ms) const;

 private:
  int ends_[2] = {-1, -1};
};

}  // namespace proc
