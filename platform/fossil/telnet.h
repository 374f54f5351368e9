// The telnet layer of a line: commands and subnegotiations are taken out of
// what the caller sends, the end of line of the network virtual terminal
// becomes a single CR, and the option negotiation is answered so that no
// client waits for an answer and no two sides answer each other for ever.
//
// The door offers to echo, to suppress go-ahead and to send binary; it lets
// the client suppress go-ahead and send binary; everything else is refused.
// An option request is answered only when it changes the option's state.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/fossil/telnet_bytes.h"

namespace fossil {

class TelnetFilter {
 public:
  // Takes bytes as they came from the line: appends the caller's data to
  // `data` and the answers owed to the other side to `replies`. Input may
  // be split anywhere; the state carries over to the next call.
  void Receive(std::span<const std::uint8_t> input, std::string& data, std::string& replies);

  // Appends one data byte as it goes on the line (FFh is doubled).
  static void Encode(std::uint8_t c, std::string& out);

  // The negotiated state: whether this side performs the option, and
  // whether the other side does.
  bool Local(std::uint8_t option) const { return local_[option]; }
  bool Remote(std::uint8_t option) const { return remote_[option]; }

 private:
  enum class State { Data, Iac, Option, Sub, SubIac };

  void Command(std::uint8_t c);
  void Negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies);

  State state_ = State::Data;
  std::uint8_t verb_ = 0;
  bool after_cr_ = false;
  std::array<bool, 256> local_{};
  std::array<bool, 256> remote_{};
};

}  // namespace fossil
