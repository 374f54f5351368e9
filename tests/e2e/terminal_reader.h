// The sysop's terminal emulator for a door drawing on a pty: a thread takes
// everything from the master end as it comes, so that the door never waits
// on a full terminal.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class TerminalReader {
 public:
  explicit TerminalReader(int master) : master_(master) {
    reader_ = std::thread([this] {
      while (!stop_) Take(20);
    });
  }
  ~TerminalReader() { Stop(); }
  TerminalReader(const TerminalReader&) = delete;
  TerminalReader& operator=(const TerminalReader&) = delete;

  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  // Whether `text` arrives within `timeout_ms`.
  bool Shows(const std::string& text, int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return received_.find(text) != std::string::npos; });
  }
  // Once the door has ended: the thread stops and what is still in the
  // master end is taken too.
  void Stop() {
    stop_ = true;
    if (!reader_.joinable()) return;
    reader_.join();
    while (Take(0)) {
    }
  }

 private:
  // What the master end has within `timeout_ms`; false when nothing came.
  bool Take(int timeout_ms) {
    char buffer[8192];
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    received_.append(buffer, static_cast<std::size_t>(n));
    arrived_.notify_all();
    return true;
  }

  int master_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;
};
