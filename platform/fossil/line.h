// The real line behind a port: opening what a binding (line_binding.h)
// names, raw mode for terminals, reading and writing without waiting, and
// the carrier.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/fossil/line_binding.h"

namespace fossil {

enum class IoResult { Done, WouldBlock, Dead };

class Line {
 public:
  Line() = default;
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  ~Line() { Close(); }

  // Opens the line; false when it cannot be used, and then
  // FailureReason() says why, in words.
  bool Open(const LineBinding& binding);
  const std::string& FailureReason() const { return failure_; }
  // Puts the terminal settings back and closes what this line opened;
  // descriptors the door was given stay open.
  void Close();

  bool IsSocket() const { return socket_; }
  int InputFd() const { return in_fd_; }

  // Reads what has arrived, without waiting. `got` bytes were read; Dead
  // when the other side has gone (end of file, reset, hang-up).
  IoResult ReadAvailable(char* buffer, std::size_t capacity, std::size_t& got);
  // Writes as much as the line takes now.
  IoResult WriteAvailable(const char* bytes, std::size_t count, std::size_t& written);
  // Waits at most `ms` for the line to take output or to deliver input.
  void WaitWritable(int ms);
  void WaitReadable(int ms);

  // Carrier detect where the line has modem lines; true elsewhere (the
  // loss of a connection is seen through reads and writes).
  bool Carrier() const;
  // True where the carrier can only be seen by asking the modem lines (a
  // drop wakes no wait): a wait must then not last long.
  bool CarrierAskedOnly() const { return modem_lines_; }
  // CTS/RTS hardware flow control, on a line with modem lines.
  void SetHardwareFlow(bool on);

  // The number of write calls made on the line, and of reads.
  std::size_t WriteCalls() const { return write_calls_; }
  std::size_t ReadCalls() const { return read_calls_; }

 private:
  bool OpenStdio();
  bool OpenDescriptor(int fd);
  bool OpenDevice(const std::string& path);
  bool OpenTcp(const std::string& host, const std::string& service);
  void MakeRaw(int fd, bool serial);
  void PrepareWriting();

  int in_fd_ = -1;
  int out_fd_ = -1;
  int write_fd_ = -1;      // the description writes go through
  bool owns_fds_ = false;  // in_fd_/out_fd_ were opened here
  bool owns_write_fd_ = false;
  bool socket_ = false;      // in_fd_ is a socket
  bool out_socket_ = false;  // out_fd_ is a socket
  bool nonblocking_write_ = false;
  bool modem_lines_ = false;
  int termios_fd_ = -1;
  termios saved_termios_{};
  std::atomic<std::size_t> write_calls_{0};
  std::size_t read_calls_ = 0;
  std::string failure_;
};

}  // namespace fossil
