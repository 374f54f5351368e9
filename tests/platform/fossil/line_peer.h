// The far end of a line in the driver's tests: calls through the register
// interface, and bounded reads and writes on the peer's descriptor.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/fossil/driver.h"

namespace fossil_test {

constexpr int IoTimeoutMs = 5000;

inline fossil::Registers Call(std::uint8_t function, std::uint16_t port, std::uint8_t al = 0) {
  fossil::Registers regs;
  regs.set_ah(function);
  regs.set_al(al);
  regs.dx = port;
  fossil::Interrupt14(regs);
  return regs;
}

inline std::uint16_t Status(std::uint16_t port) { return Call(0x03, port).ax; }

inline void Send(std::uint16_t port, const std::string& text) {
  for (char c : text) Call(0x01, port, static_cast<std::uint8_t>(c));
}

// Reads exactly `count` bytes from the peer, or what came before the line
// went quiet for the time-out or was closed.
inline std::string ReadPeer(int fd, std::size_t count) {
  std::string got;
  char buffer[65536];
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, IoTimeoutMs) <= 0) break;
    std::size_t want = std::min(sizeof buffer, count - got.size());
    ssize_t n = read(fd, buffer, want);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

inline void WritePeer(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Waits (bounded) until the driver reports received data on the port.
inline bool WaitForData(std::uint16_t port) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(IoTimeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Status(port) & fossil::StatusDataReady) return true;
    auto fds = fossil::InputDescriptors();
    if (fds.empty()) return false;
    pollfd p{fds[0], POLLIN, 0};
    poll(&p, 1, 100);
  }
  return false;
}

// Waits (bounded) until the driver reports the carrier lost.
inline bool WaitForCarrierLoss(std::uint16_t port) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(IoTimeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if ((Status(port) & fossil::StatusCarrier) == 0) return true;
    auto fds = fossil::InputDescriptors();
    if (fds.empty()) continue;
    pollfd p{fds[0], POLLIN, 0};
    poll(&p, 1, 100);
  }
  return false;
}

inline std::string Receive(std::uint16_t port, std::size_t count) {
  std::string got;
  while (got.size() < count && WaitForData(port)) got.push_back(static_cast<char>(Call(0x02, port).al()));
  return got;
}

}  // namespace fossil_test
