#include "platform/fossil/telnet.h"

namespace fossil {

namespace {

bool WeOffer(std::uint8_t option) {
  return option == telnet::OptEcho || option == telnet::OptSuppressGoAhead || option == telnet::OptBinary;
}

bool WeAccept(std::uint8_t option) { return option == telnet::OptSuppressGoAhead || option == telnet::OptBinary; }

void Reply(std::string& replies, std::uint8_t verb, std::uint8_t option) {
  replies.push_back(static_cast<char>(telnet::Iac));
  replies.push_back(static_cast<char>(verb));
  replies.push_back(static_cast<char>(option));
}

// One side's state of an option after a request to turn it on or off: a
// request to turn on what this side does not allow is refused; otherwise
// the request is answered only when it changes the state.
void Settle(bool& state, bool on, bool allowed, std::uint8_t yes, std::uint8_t no, std::uint8_t option,
            std::string& replies) {
  if (on && !allowed) {
    Reply(replies, no, option);
  } else if (state != on) {
    state = on;
    Reply(replies, on ? yes : no, option);
  }
}

}  // namespace

void TelnetFilter::Receive(std::span<const std::uint8_t> input, std::string& data, std::string& replies) {
  for (std::uint8_t c : input) {
    switch (state_) {
      case State::Data:
        if (c == telnet::Iac) {
          state_ = State::Iac;
        } else if (after_cr_ && (c == '\n' || c == 0)) {
          after_cr_ = false;  // CR LF and CR NUL are one CR
        } else {
          data.push_back(static_cast<char>(c));
          after_cr_ = (c == '\r');
        }
        break;
      case State::Iac:
        if (c == telnet::Iac) {
          data.push_back(static_cast<char>(c));
          after_cr_ = false;
          state_ = State::Data;
        } else {
          Command(c);
        }
        break;
      case State::Option:
        Negotiate(verb_, c, replies);
        state_ = State::Data;
        break;
      case State::Sub:
        if (c == telnet::Iac) state_ = State::SubIac;
        break;
      case State::SubIac:
        if (c == telnet::Se) {
          state_ = State::Data;
        } else if (c == telnet::Iac) {
          state_ = State::Sub;  // a doubled FFh inside the subnegotiation
        } else {
          // A command inside a subnegotiation that was never closed: the
          // subnegotiation ends here and the command counts.
          Command(c);
        }
        break;
    }
  }
}

void TelnetFilter::Command(std::uint8_t c) {
  if (c == telnet::Will || c == telnet::Wont || c == telnet::Do || c == telnet::Dont) {
    verb_ = c;
    state_ = State::Option;
  } else if (c == telnet::Sb) {
    state_ = State::Sub;
  } else {
    state_ = State::Data;  // NOP, GA, AYT and the rest: nothing to do
  }
}

void TelnetFilter::Negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies) {
  switch (verb) {
    case telnet::Do:
    case telnet::Dont:
      Settle(local_[option], verb == telnet::Do, WeOffer(option), telnet::Will, telnet::Wont, option, replies);
      break;
    case telnet::Will:
    case telnet::Wont:
      Settle(remote_[option], verb == telnet::Will, WeAccept(option), telnet::Do, telnet::Dont, option, replies);
      break;
    default:
      break;
  }
}

void TelnetFilter::Encode(std::uint8_t c, std::string& out) {
  out.push_back(static_cast<char>(c));
  if (c == telnet::Iac) out.push_back(static_cast<char>(c));
}

}  // namespace fossil
